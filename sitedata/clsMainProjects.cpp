// The project list: one INI section per project with its description, the highest entry number
// used ("Last") and the numbered site entries "name|path".
#include "sitedata/clsMain.h"

#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/TextFile.h"
#include "sitedata/ProjectList.h"

namespace {

// With the reason when the write itself failed.
QString writeFailedText(const QString &file, const QString &reason = QString())
{
    return QStringLiteral("The project list ") + file + QStringLiteral(" could not be written")
        + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + u'.';
}

QString readFailedText(const QString &file)
{
    return QStringLiteral("The project list ") + file + QStringLiteral(" could not be read.");
}

void reportError(const QString &prefix, const QString &text)
{
    Platform::msgBox(prefix + text, Platform::Information, QStringLiteral("Error"));
}

// The list as it is on disk, for a change that needs it to be there.
std::optional<ProjectList> existingList(const QString &file)
{
    // A missing file gives no list, so edit and remove report a read failure; addNewProject calls
    // ProjectList::load without this check.
    return Platform::fileExists(file) ? ProjectList::load(file) : std::nullopt;
}

} // namespace

// An empty sWebName adds a project, otherwise a site whose new entry number comes back in
// sNewWebIndex, empty on failure; commit runs only after every earlier step succeeded, and any
// failure, a failed load too, is reported as a write failure.
bool clsMain::addNewProject(const QString &sProjectName, const QString &sWebName, QString &sNewWebIndex,
                            const QString &sFileLocation)
{
    const QString file = projectListPath();
    std::optional<ProjectList> list = ProjectList::load(file);
    bool ok = list.has_value();
    if (ok && sWebName.isEmpty()) {
        ok = list->addProject(sProjectName);
    } else if (ok) {
        sNewWebIndex = list->addSite(sProjectName, sWebName, sFileLocation);
        ok = !sNewWebIndex.isEmpty();
    }
    ok = ok && list->commit();
    if (!ok)
        reportError(QStringLiteral("addNewProject_Error:"), writeFailedText(file));
    return ok;
}

bool clsMain::editProject(const QString &sOldName, const QString &sNewName)
{
    Platform::setBusyPointer(true);
    const QString file = projectListPath();
    std::optional<ProjectList> list = existingList(file);
    // The rename's own result is not checked; the list is written either way.
    if (list)
        list->renameProject(sOldName, sNewName);
    const bool ok = list && list->commit();
    // The busy pointer is reset before the message box appears.
    Platform::setBusyPointer(false);
    if (!ok)
        reportError(QStringLiteral("editProjectFile_Error: "), list ? writeFailedText(file) : readFailedText(file));
    return ok;
}

bool clsMain::removeProject(const QString &sName)
{
    const QString file = projectListPath();
    std::optional<ProjectList> list = existingList(file);
    if (!list) {
        reportError(QStringLiteral("removeProject_Error: "), readFailedText(file));
        return false;
    }
    // A project that removeProject does not take leaves the file unwritten and still counts as
    // success.
    if (!list->removeProject(sName))
        return true;
    if (!list->commit()) {
        // Only here is the platform's reason for the failed write added to the message.
        reportError(QStringLiteral("removeProject_Error: "), writeFailedText(file, Platform::lastWriteFailure()));
        return false;
    }
    return true;
}
