// The doorway's output folder: one the settings file can not hold is refused at Create with
// nothing stored; the folder and the pages are found again after a restart, also under a program
// folder named outside the code page.
#include "DoorwayFixture.h"

#include <QDir>
#include <QFile>

#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"
#include "support/UserInput.h"

using namespace Qt::StringLiterals;
using TestSupport::TestEnvironment;

namespace {

// Three letters the code page has no byte for, each once.
const QString kHome = QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBC");

class DoorwayFolder : public DoorwayTest {
protected:
    static QByteArray settingsBytes() { return TestEnvironment::readFile(Platform::settingsFile(u"Velquist"_s)); }
    // Closes the window as the user does and opens a new one over the same folders.
    void restart()
    {
        click(frmDoorway::CloseButton);
        TestEnvironment::dropQueuedCalls();
        window = frmDoorway::instance();
        ASSERT_TRUE(TestSupport::showWindow(window));
    }
    // Create, its box answered (the preview declined); the prompt of the box.
    QString create(int answer = Platform::No)
    {
        env.dialogs.clearLog();
        env.dialogs.answerMessage(answer);
        click(frmDoorway::CreateButton);
        return env.dialogs.prompts().value(0);
    }
    static bool holdsPages(const QString &folder) { return QFile::exists(Platform::joinPath(folder, u"widgets.html"_s)); }
};

} // namespace

TEST_F(DoorwayFolder, AFolderTheSettingsFileCanNotHoldIsRefusedAtCreateAndCafeIsKeptExactly)
{
    fillSample();
    const QString cafe = env.root() + QString::fromUtf8("/caf\xC3\xA9/");
    ASSERT_TRUE(QDir().mkpath(cafe));
    TestSupport::pasteText(window->txtFileLocation, cafe);
    create();
    EXPECT_TRUE(holdsPages(cafe));
    restart();
    EXPECT_EQ(window->txtFileLocation->text(), cafe);
    EXPECT_TRUE(settingsBytes().contains("/caf\xE9/\r\n"));

    const QByteArray before = settingsBytes();
    fillSample();
    const struct {
        const char *route;
        QString folder;
        bool pasted;
    } rows[] = {
        {"outside, typed", env.root() + u'/' + kHome + u'/', false},
        {"outside, pasted", env.root() + u'/' + kHome, true},
        {"inside the program folder", env.programFolder() + kHome + u'/', false},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(QDir().mkpath(row.folder));
        window->txtFileLocation->clear();
        if (row.pasted)
            TestSupport::pasteText(window->txtFileLocation, row.folder);
        else
            TestSupport::typeText(window->txtFileLocation, row.folder);
        EXPECT_TRUE(create(Platform::Ok).contains(u"of the Output File Location: "_s + kHome)) << row.route;
        EXPECT_EQ(env.dialogs.shown().size(), 1) << row.route;
        EXPECT_FALSE(holdsPages(row.folder)) << row.route;
        EXPECT_EQ(window->txtFileLocation->text(), row.folder) << row.route;
    }
    // A site address the history file can not hold is refused before it is listed.
    window->txtFileLocation->setText(cafe);
    window->cboSiteURL->setEditText(QString());
    TestSupport::typeText(window->cboSiteURL, kHome + u".example"_s);
    EXPECT_TRUE(create(Platform::Ok).contains(u"of the Website URL: "_s + kHome));
    EXPECT_EQ(window->cboSiteURL->count(), 1);

    window->txtFileLocation->setText(rows[0].folder);
    restart();
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(window->txtFileLocation->text(), cafe);
}

TEST_F(DoorwayFolder, UnderAProgramFolderNamedOutsideTheCodePageThePagesAreFoundAfterARestart)
{
    delete frmDoorway::loadedInstance();
    TestEnvironment::dropQueuedCalls();
    env.renameProgramFolder(u"Velquist "_s + kHome);
    window = frmDoorway::instance();
    ASSERT_TRUE(TestSupport::showWindow(window));
    fillSample();
    const QString pages = env.programFolder() + u"Site pages/"_s;
    ASSERT_TRUE(QDir().mkpath(pages));
    window->txtFileLocation->setText(pages);
    create();
    ASSERT_TRUE(holdsPages(pages));
    window->cboProfile->setEditText(u"Shop"_s);
    click(frmDoorway::SaveButton);

    restart();
    EXPECT_TRUE(holdsPages(window->txtFileLocation->text()));
    click(frmDoorway::NewPageButton);
    TestSupport::chooseItem(window->cboProfile, window->cboProfile->findText(u"Shop"_s));
    EXPECT_TRUE(holdsPages(window->txtFileLocation->text()));

    // A settings file of an earlier version holds the folder as "?": the window opens on its own.
    delete frmDoorway::loadedInstance();
    Platform::saveSetting(u"Velquist"_s, u"Doorway"_s, u"DefaultDir"_s, QString::fromLatin1(Platform::toAnsi(pages)));
    window = frmDoorway::instance();
    EXPECT_EQ(window->txtFileLocation->text(), env.programFolder() + u"Doorway/"_s);
}
