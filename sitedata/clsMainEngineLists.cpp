// Selected-engine list files (one engine name per line; "fail.eng" has the same form) and the
// export of the whole engine database as an HTML page.
#include "sitedata/clsMain.h"

#include "core/modHtmlText.h"
#include "mainwindow/frmMain.h"
#include "platform/AnsiCodec.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "sitedata/EngineCollection.h"
#include "sitedata/EngineListView.h"
#include "sitedata/modDataFiles.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One block of the exported page; heading and type are static strings, and items collects the
// escaped list rows.
struct Section {
    const char *heading;
    const char *type;   // null: every type the other sections do not hold
    // Shown even with no items; the other sections are left out of the page when empty.
    bool always;
    QString items;
};

} // namespace

// Writes one engine name per line, in the order of the selected-engines list; a failed write shows
// a message and returns false.
bool clsMain::saveSelectedEngine(const QString &sFileName)
{
    QString text;
    for (const clsEngines *engine : m_frmMain->lsvSelectedEngines->engines())
        text += engine->Name + kCrLf;
    if (!Platform::writeTextFileAtomically(sFileName, text)) {
        Platform::msgBox(QStringLiteral("The file ") + sFileName + QStringLiteral(" could not be written."),
                         Platform::Information, QStringLiteral("Error"));
        return false;
    }
    return true;
}

// An unreadable file is ignored silently; names not found among the engines are skipped, and
// redraws of the list are held until the method returns.
void clsMain::loadSelectedEngine(const QString &sFileName)
{
    const std::optional<QStringList> lines = modDataFiles::readLines(sFileName);
    if (!lines)
        return;
    Platform::RedrawSuspender suspend(m_frmMain->lsvSelectedEngines);
    for (const QString &line : *lines) {
        if (clsEngines *engine = myEngines().find(line))
            selectEngine(*engine);
    }
    updateSelectedHeader();
}

QString clsMain::engineListPage()
{
    // Sections appear on the page in this order.
    Section sections[] = {
        {"General Engines", "ENG", true, {}}, {"Directories", "DIR", true, {}},
        {"Free For All Links", "FFA", true, {}}, {"News & Media", "NEWS", false, {}},
        {"Hot Sites", "HOT", false, {}}, {"Online Malls", "MALL", false, {}},
        {"Miscellenous", nullptr, false, {}},
    };
    Section &others = sections[6];
    for (const clsEngines &engine : myEngines()) {
        Section *target = &others;
        for (Section &section : sections) {
            // Types compare exactly, with case: an EngineType "eng" lands in Miscellenous.
            if (section.type && engine.EngineType == QLatin1String(section.type)) {
                target = &section;
                break;
            }
        }
        // Names are escaped so a '<' or '&' in a name does not break the page.
        target->items += QStringLiteral("<li>") + modHtmlText::escaped(engine.Name) + QStringLiteral("</li>") + kCrLf;
    }

    QString page = QStringLiteral("<html><body>") + kCrLf
        + QStringLiteral("<h3><font face=arial color=#FF0000>Velquist Engine List</font></h3>") + kCrLf
        + QStringLiteral("<br>") + QStringLiteral("<table border = 0 width=580 cellspacing=0>") + kCrLf;
    for (const Section &section : sections) {
        if (!section.always && section.items.isEmpty())
            continue;
        const bool directories = section.type && QLatin1String(section.type) == QLatin1String("DIR");
        page += QStringLiteral("<tr><td bgcolor=#0080C0><font face=arial color=#FFFFFF><b>")
            + QString::fromLatin1(section.heading) + QStringLiteral("</b></font></td></tr>") + kCrLf
            + QStringLiteral("<tr><td><font face=arial size=2><ol>") + section.items
            + (directories ? QStringLiteral("</ol></font></font></td></tr>") : QStringLiteral("</ol></font></td></tr>"));
    }
    page += QStringLiteral("</table><br>") + kCrLf + QStringLiteral("<hr align=left width=500 size=1>") + kCrLf
        + QStringLiteral("<font face=arial size=1>This list was made by Velquist from its engine data.</font>");
    return page;
}

// The page is written to englist.htm and handed to the shell to open; the result reports only
// whether the write succeeded, and the busy pointer is set for the whole step.
bool clsMain::exportEngineList()
{
    Platform::setBusyPointer(true);
    const QString file = programFile(QStringLiteral("englist.htm"));
    const bool written = Platform::writeBinaryFileAtomically(file, Platform::toAnsiHtml(engineListPage() + kCrLf));
    Platform::shellOpen(file);
    Platform::setBusyPointer(false);
    return written;
}
