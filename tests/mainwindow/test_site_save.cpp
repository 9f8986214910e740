// Auto-save, Save and Save As, the window close, adding a web site file and importing web form data.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTabWidget>
#include <QTimer>

#include "MainWindowFixture.h"
#include "support/FailingWrites.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "sitedata/frmAddURL.h"

namespace {

// A web site file with every field, a report and a custom category, in the program's own layout.
QByteArray fullSiteBytes(const QByteArray &keywords)
{
    // Builds the bytes with CRLF line ends and splices the caller's keywords in as one raw line,
    // so a test can give a keyword value of any length without it passing through crlf(). The
    // entry counters agree with the sections: LastURL=2 for URL1 and URL2, LastReport=1 for the
    // one report. LocalFile2 is present but empty.
    return crlf({"[Web Site Info]", "Version=6.0", "Title=Example Shop"}) + "Keyword=" + keywords + "\r\n"
        + crlf({"Description=Hand-made gifts shipped worldwide", "WebType=Personal Site", "Language=Franch",
                "LastURL=2", "MainCategory=Business and Finance", "Category=Marketing", "YourName=Ann Example",
                "Email=ann@example.com", "Company=Example Ltd", "Address=1 Sample Road", "City=Sampleton",
                "postcode=12345", "State=SA", "Country=United Kingdom", "Phone=+44 1234 567890", "Fax=+44 1234 567891",
                "Password=secret", "LastReport=1", "[URL]", "URL1=http://www.example.com/",
                "LocalFile1=/home/u/site/index.html", "URL2=http://www.example.com/about.html", "LocalFile2=",
                "[Report]", "URL1=http://www.example.com/", "Date1=Jan 05, 2026 14:30", "ReportFile1=/nowhere/r.htm",
                "[CustomEngineCategory]", "Pioneer Directory=Arts/Music", "Pioneer DirectorySpaceID=12345"});
}

} // namespace

// Fixture for saving site details; its helpers load a site, change controls and read back what
// reached the file on disk rather than what the controls show.
class SiteSave : public MainWindowTest {
protected:
    // Runs after openWithProjects, so Shop.vqs holds these full bytes by the time a test first
    // clicks its node.
    void openWithFullSite(const QByteArray &keywords = "shop, gifts, example")
    {
        openWithProjects();
        env.writeFile(siteFile(QStringLiteral("Shop.vqs")), fullSiteBytes(keywords));
    }
    // Loads Shop, runs `edit` on the controls, leaves the site and reads a value back.
    QString editAndLeave(const std::function<void()> &edit, const QString &key,
                         const QString &section = QStringLiteral("Web Site Info"))
    {
        // Loading Shop first makes the edit apply to that site; clicking the parent project
        // afterwards is the leave that triggers the save, so the value read back proves the edit
        // was written, not just shown.
        click(QStringLiteral("Root\\Shops\\Shop"));
        edit();
        click(QStringLiteral("Root\\Shops"));
        return siteValue(siteFile(QStringLiteral("Shop.vqs")), key, section);
    }
};

// Loading and leaving a site with no edits, twice and through another site, must not alter a
// single byte, including the report and custom category sections the controls never show.
TEST_F(SiteSave, LoadingASiteAndLeavingItKeepsItsFileByteForByte)
{
    // 34 copies of the nine-byte "keyword, " plus "end" give one long value on a single line.
    const QByteArray longKeywords = QByteArray("keyword, ").repeated(34) + "end";   // 309 characters
    openWithFullSite(longKeywords);
    const QByteArray before = bytes(siteFile(QStringLiteral("Shop.vqs")));
    click(QStringLiteral("Root\\Shops\\Shop"));
    // Two rows, one per URL entry, even though the second has an empty local file.
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 2);
    // The stored language is shown exactly as written in the file.
    EXPECT_EQ(w->cboLanguage->currentText(), QStringLiteral("Franch"));
    // Shop is left twice here (to Outlet, then to Empty), so two chances for a save to rewrite the
    // file.
    click(QStringLiteral("Root\\Shops\\Outlet"));
    click(QStringLiteral("Root\\Shops\\Shop"));
    click(QStringLiteral("Root\\Empty"));
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop.vqs"))), before);
}

// A write that fails (a read-only site file, a full disk) stops a click, an arrow key and the
// window's close as a refusal does: the box names the file and the reason, the site and its edits
// stay on show, and the next Save stores them. A file that can be written saves and moves on.
TEST_F(SiteSave, AFailedWriteKeepsTheSiteAndItsEditsOnShowUntilASaveStoresThem)
{
    openWithFullSite();
    env.dialogs.runEventsWhileShown();
    const QString shop = QStringLiteral("Root\\Shops\\Shop");
    const QString file = siteFile(QStringLiteral("Shop.vqs"));
    // Each row pairs a fault with the reason text that follows "could not be written: " in the
    // box; None expects no box.
    enum Fault { None, ReadOnly, DiskFull };
    const struct {
        Fault fault;
        const char *reason;
    } faults[] = {{None, ""}, {ReadOnly, "the file is read-only"}, {DiskFull, "writing failed (No space left on device)"}};
    // The three ways a user leaves the site: clicking another node, the Down arrow in the tree, or
    // closing the window.
    enum Route { Click, ArrowKey, Close };
    for (const auto &row : faults) {
        for (const Route route : {Click, ArrowKey, Close}) {
            // Enums print as numbers, so a trace "1 route 2" means ReadOnly with Close.
            SCOPED_TRACE(std::to_string(row.fault) + " route " + std::to_string(route));
            click(shop);
            // The title differs on every pass, e.g. ReadOnly (1) with ArrowKey (1) gives "Typed
            // title 11", so a value left over from an earlier pass cannot satisfy the checks.
            const QString typed = QStringLiteral("Typed title ") + QString::number(row.fault) + QString::number(route);
            typeTitle(typed);
            // Taken after typing: the typed title is only in the controls, so these bytes are the
            // file as it was before this pass's save attempt.
            const QByteArray before = bytes(file);
            // The guards live in optionals so a fault can be switched on for this pass only and
            // switched off at the end before File > Save.
            std::optional<TestSupport::FailingWrites> diskFull;
            std::optional<TestSupport::ReadOnlyPaths> readOnly;
            if (row.fault == DiskFull)
                diskFull.emplace();
            if (row.fault == ReadOnly)
                readOnly.emplace(QStringList{file});
            // Clears the log so the prompt count below sees only this pass's boxes.
            env.dialogs.clearLog();
            // Answers are queued in the order the boxes appear: for Close, the exit question comes
            // first.
            if (route == Close)
                env.dialogs.answerMessage(Platform::Yes);   // exit?
            // After a failed write, Close is answered No to closing anyway, which keeps the window
            // open; a click or key only has the box acknowledged with Ok.
            if (row.fault != None)
                env.dialogs.answerMessage(route == Close ? Platform::No : Platform::Ok);
            bool closed = false;
            if (route == Click) {
                click(QStringLiteral("Root\\Shops"));
            } else if (route == ArrowKey) {
                // The tree needs focus for the key to move its current item from Shop to the next
                // node.
                w->TreeView1->setFocus();
                QTest::keyClick(w->TreeView1, Qt::Key_Down);
            } else {
                // close() reports true only when the save went through, so it must match the None
                // row.
                closed = w->close();
                EXPECT_EQ(closed, row.fault == None);
            }
            // Lets any queued handling of the click, key or close finish before the checks.
            QCoreApplication::processEvents();
            // Only the None row closes the window, since the fault rows refuse.
            if (closed)
                restart();   // the next rows need a window
            if (row.fault == None) {
                EXPECT_EQ(siteValue(file, QStringLiteral("Title")), typed);
                // On success the site was left; for Close the window was rebuilt, so where the
                // current node is says nothing.
                EXPECT_TRUE(route == Close || currentKey() != shop);
                continue;
            }
            // Exactly one box names the file and reason, e.g. "The file <path> could not be
            // written: the file is read-only."
            EXPECT_EQ(env.dialogs.prompts().filter(QStringLiteral("The file ") + file
                                                   + QStringLiteral(" could not be written: ") + QString::fromLatin1(row.reason)
                                                   + u'.')
                          .size(),
                      1);
            // The file, the current node, the tree's current and selected items and the typed
            // title all stay on Shop.
            EXPECT_EQ(bytes(file), before);
            EXPECT_EQ(currentKey(), shop);
            EXPECT_EQ(w->TreeView1->currentItem(), node(shop));
            EXPECT_EQ(w->TreeView1->selectedItems(), QList<QTreeWidgetItem *>{node(shop)});
            EXPECT_EQ(w->txtSiteTitle->text(), typed);
            EXPECT_TRUE(w->isVisible());
            // The fault is dropped before Save so this write can succeed; it then stores the title
            // held in the controls.
            diskFull.reset();
            readOnly.reset();
            choose(w->mnuFileItems[7]);
            EXPECT_EQ(siteValue(file, QStringLiteral("Title")), typed);
        }
    }
}

// File > Exit whose write fails asks as the close box does; answered Yes, the window closes and
// the file stays as it was.
TEST_F(SiteSave, AnExitWhoseSaveFailedAsksAndLeavesTheFileAsItWas)
{
    // Edits only the controls; the file still holds the loaded title.
    openWithFullSite();
    click(QStringLiteral("Root\\Shops\\Shop"));
    w->txtSiteTitle->setText(QStringLiteral("lost"));
    const QByteArray before = bytes(siteFile(QStringLiteral("Shop.vqs")));
    TestSupport::FailingWrites diskFull;
    // The first Yes answers the exit question, the second answers closing anyway after the write
    // fails.
    env.dialogs.answerMessage(Platform::Yes);
    env.dialogs.answerMessage(Platform::Yes);
    // The scripted exit runs while the full-disk guard is in force, so the save on exit fails.
    choose(w->mnuFileItems[15]);
    EXPECT_FALSE(w->isVisible());
    // Just two boxes: the exit question and the close-anyway question.
    ASSERT_EQ(env.dialogs.shown().size(), 2);
    EXPECT_TRUE(env.dialogs.shown()[1].prompt.endsWith(QStringLiteral("\r\n\r\nClose anyway and lose your changes?")));
    // Yes/No with an exclamation mark and the second button as default, so pressing Enter answers
    // No and keeps the changes on show.
    EXPECT_EQ(env.dialogs.shown()[1].style, Platform::YesNo | Platform::Exclamation | Platform::DefaultButton2);
    // Closing after a failed write leaves the file exactly as before, with nothing partly written.
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop.vqs"))), before);
}

TEST_F(SiteSave, EveryEditedFieldReachesTheFileWhenTheUserMovesOn)
{
    openWithFullSite();
    // Each row changes one control and names the key, section and text the file must then hold.
    const struct {
        std::function<void()> edit;
        const char *key;
        const char *section;
        const char *expected;
    } fields[] = {
        {[&] { w->txtSiteTitle->setText(QStringLiteral("New title")); }, "Title", "Web Site Info", "New title"},
        {[&] { w->txtSiteKeywords->setPlainText(QStringLiteral("a\nb")); }, "Keyword", "Web Site Info", "a b"},
        {[&] { w->txtSiteDescription->setPlainText(QStringLiteral("New description")); }, "Description", "Web Site Info",
         "New description"},
        {[&] { w->cboWebType->setCurrentText(QStringLiteral("General")); }, "WebType", "Web Site Info", "General"},
        {[&] { w->cboLanguage->setCurrentText(QStringLiteral("German")); }, "Language", "Web Site Info", "German"},
        {[&] { w->txtName->setText(QStringLiteral("Bob")); }, "YourName", "Web Site Info", "Bob"},
        {[&] { w->txtEmail->setText(QStringLiteral("bob@example.com")); }, "Email", "Web Site Info", "bob@example.com"},
        {[&] { w->txtCompany->setText(QStringLiteral("Bob Ltd")); }, "Company", "Web Site Info", "Bob Ltd"},
        {[&] { w->txtAddress->setText(QStringLiteral("2 Road")); }, "Address", "Web Site Info", "2 Road"},
        {[&] { w->txtCity->setText(QStringLiteral("Town")); }, "City", "Web Site Info", "Town"},
        {[&] { w->txtPostcode->setText(QStringLiteral("999")); }, "postcode", "Web Site Info", "999"},
        {[&] { w->txtState->setText(QStringLiteral("ST")); }, "State", "Web Site Info", "ST"},
        {[&] { w->cboCountry->setCurrentText(QStringLiteral("Germany")); }, "Country", "Web Site Info", "Germany"},
        {[&] { w->txtPhone->setText(QStringLiteral("1")); }, "Phone", "Web Site Info", "1"},
        {[&] { w->txtFax->setText(QStringLiteral("2")); }, "Fax", "Web Site Info", "2"},
        {[&] { w->txtPassword->setText(QStringLiteral("pw")); }, "Password", "Web Site Info", "pw"},
        {[&] { w->lsvSiteURLs->addRow(QStringLiteral("http://new.example/"), {QStringLiteral("http://new.example/")},
                                      QStringLiteral("HTMLFile")); },
         "URL3", "URL", "http://new.example/"},
    };
    // Each row reloads Shop from the file saved by the row before, so earlier edits are on disk
    // while the next field is tested.
    for (const auto &field : fields) {
        EXPECT_EQ(editAndLeave(field.edit, QString::fromLatin1(field.key), QString::fromLatin1(field.section)),
                  QString::fromLatin1(field.expected))
            << field.key;
    }
    // Adding the third URL row also advanced LastURL from 2 to 3.
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Shop.vqs")), QStringLiteral("LastURL")), QStringLiteral("3"));
    // The category lists: another sub-category chosen.
    EXPECT_EQ(editAndLeave([&] {
                  w->lstCategory->clearSelection();
                  w->lstCategory->item(0)->setSelected(true);
              }, QStringLiteral("Category")),
              w->lstCategory->item(0)->text());
}

TEST_F(SiteSave, ProjectDescriptionIsSavedOnLeavingAndByTheToolbar)
{
    openWithProjects();
    click(QStringLiteral("Root\\Empty"));
    // The line break in the multi-line box is stored as a space, as the check below shows.
    w->txtProjectDescr->setPlainText(QStringLiteral("first line\nsecond"));
    // Leaving the project is what saves its description.
    click(QStringLiteral("Root\\Shops"));
    EXPECT_EQ(listValue(QStringLiteral("Empty"), QStringLiteral("Description")), QStringLiteral("first line second"));
    // Shops is now current, so the toolbar Save stores this text under Shops, not Empty.
    w->txtProjectDescr->setPlainText(QStringLiteral("by toolbar"));
    clickToolbar(QStringLiteral("save"));
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("Description")), QStringLiteral("by toolbar"));
    // Neither save needs a box.
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(SiteSave, ClosingTheFrameSavesTheEdits)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Outlet"));
    w->txtSiteTitle->setText(QStringLiteral("typed before closing"));
    // Yes answers the exit question; close() then succeeds and stores the title typed just before.
    env.dialogs.answerMessage(Platform::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Outlet.vqs")), QStringLiteral("Title")),
              QStringLiteral("typed before closing"));
}

TEST_F(SiteSave, SaveAsAddsTheExtensionOfTheChosenTypeAndKeepsTheEntryNumber)
{
    openWithFullSite();
    // Filter 1 adds .vqs, filter 2 adds .txt, filter 3 adds nothing; a name already ending in .VQS
    // is not given a second extension.
    const struct { const char *typed; int filter; const char *written; } cases[] = {
        {"shop", 1, "shop.vqs"}, {"shop", 2, "shop.txt"}, {"plain", 3, "plain"}, {"UPPER.VQS", 1, "UPPER.VQS"},
    };
    for (const auto &c : cases) {
        // Reselected each pass; after a Save As the node keeps its key and only its tag points at
        // the new file.
        click(QStringLiteral("Root\\Shops\\Shop"));
        const QString typed = env.programFolder() + QString::fromLatin1(c.typed);
        const QString written = env.programFolder() + QString::fromLatin1(c.written);
        // Queues the file dialog's answer: the typed name and the chosen type.
        env.dialogs.answerFile(typed, c.filter);
        choose(w->mnuFileItems[8]);
        EXPECT_TRUE(QFile::exists(written)) << c.written;
        // The tag keeps entry number 1 and now holds the written path.
        EXPECT_EQ(Platform::itemTag(w->m_currentNode), QStringLiteral("1|") + written);
        // Stored relative to the program folder, which it lies in.
        EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("1")), QStringLiteral("Shop|") + QString::fromLatin1(c.written));
        // The new file holds the site's details, here its loaded title.
        EXPECT_EQ(siteValue(written, QStringLiteral("Title")), QStringLiteral("Example Shop"));
        // The window is usable again after the dialog.
        EXPECT_TRUE(w->isEnabled());
    }
    // Proposes the site's file name in the Projects folder.
    EXPECT_EQ(env.dialogs.shown()[0].defaultText, siteFile(QStringLiteral("Shop.vqs")));
    EXPECT_TRUE(QFile::exists(siteFile(QStringLiteral("Shop.vqs"))));     // the old file stays
}

TEST_F(SiteSave, SaveAsOntoAnExistingFileAnsweredNoChangesNothing)
{
    openWithFullSite();
    click(QStringLiteral("Root\\Shops\\Shop"));
    const QString target = siteFile(QStringLiteral("Outlet.vqs"));
    const QByteArray list = bytes(listFile());
    const QByteArray outlet = bytes(target);
    // The node's tag before the refused Save As, to show it is not changed.
    const QString tag = Platform::itemTag(w->m_currentNode);
    // Picks Outlet's existing file, so a replace question appears; No stops everything.
    env.dialogs.answerFile(target, 1);
    env.dialogs.answerMessage(Platform::No);
    choose(w->mnuFileItems[8]);
    // The replace question names the chosen file.
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("The file ") + target + QStringLiteral(" already exists.\r\nDo you want to replace it?")));
    EXPECT_EQ(bytes(listFile()), list);
    EXPECT_EQ(bytes(target), outlet);
    EXPECT_EQ(Platform::itemTag(w->m_currentNode), tag);
    EXPECT_TRUE(w->isEnabled());

    // A cancelled dialog writes nothing either.
    env.dialogs.answerFile(QString());
    choose(w->mnuFileItems[8]);
    EXPECT_EQ(bytes(listFile()), list);
    EXPECT_TRUE(w->isEnabled());
}

// Save As writes the new file before the project list names it. When either write fails, the box
// names that file and the reason, and the site stays on its old file with the edits on show: a
// click elsewhere stores them there, where a restart finds them.
TEST_F(SiteSave, AFailedSaveAsKeepsTheSiteOnItsOldFile)
{
    openWithFullSite();
    const QString old = siteFile(QStringLiteral("Shop.vqs"));
    const QString locked = programPath(QStringLiteral("locked"));
    // A folder inside the program folder that a row can make read-only.
    QDir().mkpath(locked);
    const QString target = locked + QStringLiteral("/shop.vqs");
    // Each row fails a different step. The read-only folder and the full disk fail the new file,
    // so it never appears; the read-only list fails after the new file is written, so it stays on
    // disk.
    const struct {
        const char *fault;
        QString readOnly;   // the file or folder made read-only
        QString diskFull;   // the file a full disk fails
        QString failing;    // the file the box names
        const char *reason;
        bool targetWritten;
    } rows[] = {
        {"read-only folder", locked, {}, target, "its folder can not be written to (Permission denied)", false},
        {"full disk", {}, target, target, "writing failed (No space left on device)", false},
        {"read-only project list", listFile(), {}, listFile(), "the file is read-only", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fault);
        // Removes the file a previous row may have left, so targetWritten is judged per row.
        QFile::remove(target);
        click(QStringLiteral("Root\\Shops\\Shop"));
        const QString typed = QStringLiteral("Typed before ") + QString::fromLatin1(row.fault);
        typeTitle(typed);
        const QByteArray list = bytes(listFile());
        const QByteArray before = bytes(old);
        {
            std::optional<TestSupport::ReadOnlyPaths> readOnly;
            std::optional<TestSupport::FailingWrites> diskFull;
            if (!row.readOnly.isEmpty())
                readOnly.emplace(QStringList{row.readOnly});
            if (!row.diskFull.isEmpty())
                diskFull.emplace(0, row.diskFull);
            env.dialogs.clearLog();
            env.dialogs.answerFile(target, 1);
            env.dialogs.answerMessage(Platform::Ok);
            choose(w->mnuFileItems[8]);
        }
        // Save As prefixes its box with "saveWebSite_Error: " and names whichever file failed.
        EXPECT_EQ(env.dialogs.shown().last().prompt, QStringLiteral("saveWebSite_Error: The file ") + row.failing
                                                         + QStringLiteral(" could not be written: ")
                                                         + QString::fromLatin1(row.reason) + u'.');
        // The new file remains only when the project list was the step that failed.
        EXPECT_EQ(QFile::exists(target), row.targetWritten);
        EXPECT_EQ(bytes(listFile()), list);
        EXPECT_EQ(bytes(old), before);
        // The tag still points at the old file with entry number 1.
        EXPECT_EQ(Platform::itemTag(w->m_currentNode), QStringLiteral("1|") + old);
        EXPECT_EQ(w->txtSiteTitle->text(), typed);
        EXPECT_TRUE(w->isEnabled());

        // With the faults gone, leaving the site writes the typed title to the old file; the
        // restart reads it back from disk.
        click(QStringLiteral("Root\\Shops"));
        EXPECT_EQ(siteValue(old, QStringLiteral("Title")), typed);
        restart();
        click(QStringLiteral("Root\\Shops\\Shop"));
        EXPECT_EQ(w->txtSiteTitle->text(), typed);
    }
}

TEST_F(SiteSave, SaveWritesTheCurrentFileAndAFailedWriteIsReported)
{
    openWithFullSite();
    click(QStringLiteral("Root\\Shops\\Shop"));
    w->txtCity->setText(QStringLiteral("Saved City"));
    // Save writes the current site's file in place.
    choose(w->mnuFileItems[7]);
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Shop.vqs")), QStringLiteral("City")), QStringLiteral("Saved City"));
    EXPECT_TRUE(env.dialogs.shown().isEmpty());

    // A file that cannot be written (a folder stands in its place).
    QDir().mkpath(siteFile(QStringLiteral("blocked.vqs")));
    env.dialogs.answerFile(siteFile(QStringLiteral("blocked.vqs")), 1);
    env.dialogs.answerMessage(Platform::Yes);   // replace it?
    env.dialogs.answerMessage(Platform::Ok);
    choose(w->mnuFileItems[8]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("saveWebSite_Error: The file ") + siteFile(QStringLiteral("blocked.vqs"))
                                     + QStringLiteral(" could not be written: a folder has its name.")));
    // The same error is also written to the error log.
    EXPECT_TRUE(errorLog().contains("saveWebSite_Error: The file "));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(SiteSave, IncompleteDetailsAskBeforeSaving)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Shop"));
    // An empty title makes the save ask whether to go on.
    w->txtSiteTitle->clear();
    // No stops the save, so the file keeps the title openWithProjects wrote.
    env.dialogs.answerMessage(Platform::No);
    choose(w->mnuFileItems[7]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("Please enter your web site title.")));
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Shop.vqs")), QStringLiteral("Title")), QStringLiteral("Shop title"));
    // Yes stores the details as they are, empty title included.
    env.dialogs.answerMessage(Platform::Yes);
    choose(w->mnuFileItems[7]);
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Shop.vqs")), QStringLiteral("Title")), QString());
}

TEST_F(SiteSave, SaveOnTheRootOrAProjectNeverOpensADialog)
{
    openWithProjects();
    click(QStringLiteral("Root"));
    // Every Save and Save As route on the root and on a project must not open a box;
    // chooseIfOffered chooses an item only when the menu offers it.
    clickToolbar(QStringLiteral("Save"));
    chooseIfOffered(w->mnuFile, w->mnuFileItems[7]);
    chooseIfOffered(w->mnuFile, w->mnuFileItems[8]);
    click(QStringLiteral("Root\\Shops"));
    chooseIfOffered(w->mnuFile, w->mnuFileItems[8]);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(SiteSave, AddWebsiteLoadsTheFileIntoTheCurrentProject)
{
    openWithProjects();
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere/Extra.vqs");
    env.writeFile(elsewhere, siteBytes("Extra title"));
    // Outlet is selected, so the added site goes into its project, Shops.
    click(QStringLiteral("Root\\Shops\\Outlet"));
    env.dialogs.answerFile(elsewhere);
    choose(w->mnuFileItems[6]);
    // The node's key ends with the file's name, extension included.
    ASSERT_TRUE(node(QStringLiteral("Root\\Shops\\Extra.vqs")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Extra.vqs"));
    // The tag holds the path exactly as picked.
    EXPECT_EQ(Platform::itemTag(w->m_currentNode), QStringLiteral("2|") + elsewhere);
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Extra title"));
    // The added site is loaded and its details shown.
    EXPECT_FALSE(w->SSTab1->isHidden());
    EXPECT_TRUE(w->isEnabled());

    // The same file again is refused with a box.
    env.dialogs.answerFile(elsewhere);
    env.dialogs.answerMessage(Platform::Ok);
    choose(w->mnuFileItems[6]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("The file you try to add already exists, please choose a different file.")));

    // Import's first item adds the same file into another project, which is allowed.
    click(QStringLiteral("Root\\Empty"));
    env.dialogs.answerFile(elsewhere);
    chooseImport(w->mnuImportItems[0]);
    EXPECT_TRUE(node(QStringLiteral("Root\\Empty\\Extra.vqs")));
}

TEST_F(SiteSave, ImportedWebFormDataFillsANewSiteAndStaysUntouched)
{
    openWithProjects();
    // Mixes ':' and '=' separators and lone CR and LF line ends, plus a line with no separator.
    // Description appears twice and the later value wins. Zipcode carries spaces that are trimmed,
    // and there is no Email line.
    const QByteArray form = "Title: Shoe Shop\r\nKeywords: shoes, boots\r\nDescription = Handmade shoes\r\n"
                            "URL: http://www.shoes.example/\r\nURL1=http://www.shoes.example/boots.htm\r\n"
                            "SubCategory: Marketing\rMainCategory: Business and Finance\n"
                            "FullName: Jane Doe\r\nZipcode =  12345 \r\nTelephone: 555-0100\r\nURL6: http://x.example/\r\n"
                            "no separator here\r\nDescription=Sale: 50%\r\n";
    const QString data = programPath(QStringLiteral("WebFormData/form.txt"));
    env.writeFile(data, form);
    // Shop's details are on show when the import starts.
    click(QStringLiteral("Root\\Shops\\Shop"));   // its details must not leak into the imported site
    env.dialogs.answerFile(data);
    chooseImport(w->mnuImportItems[2]);
    // The file dialog opened at the program's WebFormData folder.
    EXPECT_EQ(env.dialogs.shown()[0].defaultText, programPath(QStringLiteral("WebFormData/")));
    // The new node is named after the data file, and the site gets its own file, form.txt.vqs, in
    // the Projects folder.
    QTreeWidgetItem *site = node(QStringLiteral("Root\\Shops\\form.txt"));
    ASSERT_TRUE(site);
    const QString own = siteFile(QStringLiteral("form.txt.vqs"));
    EXPECT_EQ(Platform::itemTag(site), QStringLiteral("2|") + own);
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Shoe Shop"));
    EXPECT_EQ(w->txtSiteDescription->toPlainText(), QStringLiteral("Sale: 50%"));
    EXPECT_EQ(w->txtPostcode->text(), QStringLiteral("12345"));
    EXPECT_EQ(w->txtPhone->text(), QStringLiteral("555-0100"));
    // Empty because the form has no e-mail line and Shop's was not carried over.
    EXPECT_EQ(w->txtEmail->text(), QString());
    // Two rows: the URL and URL1 entries.
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 2);
    EXPECT_TRUE(w->lsvSiteURLs->rowByKey(QStringLiteral("http://www.shoes.example/boots.htm")));
    EXPECT_EQ(w->lstMainCategory->currentItem()->text(), QStringLiteral("Business and Finance"));
    ASSERT_EQ(w->lstCategory->selectedItems().size(), 1);
    EXPECT_EQ(w->lstCategory->selectedItems()[0]->text(), QStringLiteral("Marketing"));
    // The data file is never written; the site has its own file.
    click(QStringLiteral("Root\\Empty"));
    EXPECT_EQ(bytes(data), form);
    EXPECT_EQ(siteValue(own, QStringLiteral("Title")), QStringLiteral("Shoe Shop"));
    EXPECT_EQ(siteValue(own, QStringLiteral("URL2"), QStringLiteral("URL")), QStringLiteral("http://www.shoes.example/boots.htm"));
}

TEST_F(SiteSave, ImportStopsAtARepeatedURL)
{
    openWithProjects();
    const QString data = programPath(QStringLiteral("WebFormData/twice.txt"));
    // The second URL differs only in letter case, so it counts as a repeat; the City line after it
    // must never be read.
    env.writeFile(data, "Title: First\r\nURL: http://a.example/\r\nURL2: http://A.example/\r\nCity: Never\r\n");
    click(QStringLiteral("Root\\Empty"));
    env.dialogs.answerFile(data);
    env.dialogs.answerMessage(Platform::Ok);
    chooseImport(w->mnuImportItems[2]);
    // The import stops with an error box.
    ASSERT_TRUE(env.dialogs.wasShown(QStringLiteral("getWebFormData_Error: ")));
    EXPECT_EQ(env.dialogs.shown().last().title, QStringLiteral("Import Web Form Data"));
    // What came before the repeat is kept, and nothing after it is read.
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("First"));
    EXPECT_EQ(w->txtCity->text(), QString());
}

TEST(WebFormLine, SplitsAtTheFirstSeparatorOfEitherKind)
{
    // The split happens at whichever of ':' or '=' comes first, so "Title: A: B" keeps its later
    // colon in the value. Both parts are trimmed, e.g. "  Zipcode =  12345 " gives "Zipcode" and
    // "12345". A line with a separator but nothing after it still splits, giving an empty value.
    const struct { const char *line, *label, *value; } cases[] = {
        {"Title: My Shop", "Title", "My Shop"},
        {"title=My Shop", "title", "My Shop"},
        {"  Zipcode =  12345 ", "Zipcode", "12345"},
        {"URL=http://x.com/", "URL", "http://x.com/"},
        {"URL: http://x.com/", "URL", "http://x.com/"},
        {"Title: A: B", "Title", "A: B"},
        {"Email:", "Email", ""},
    };
    for (const auto &c : cases) {
        QString label;
        QString value;
        ASSERT_TRUE(clsMain::splitWebFormLine(QString::fromLatin1(c.line), label, value)) << c.line;
        EXPECT_EQ(label, QString::fromLatin1(c.label));
        EXPECT_EQ(value, QString::fromLatin1(c.value));
    }
    QString label;
    QString value;
    // A line with neither separator is not split.
    EXPECT_FALSE(clsMain::splitWebFormLine(QStringLiteral("no separator"), label, value));
}

TEST_F(SiteSave, AFileNameWithABarIsRefusedBecauseTheListSeparatesByIt)
{
    openWithProjects();
    // The project list stores "name|path", so a bar in the path is refused.
    const QString odd = env.root() + QStringLiteral("/odd/a|b.vqs");
    env.writeFile(odd, siteBytes("odd"));
    click(QStringLiteral("Root\\Empty"));
    env.dialogs.answerFile(odd);
    env.dialogs.answerMessage(Platform::Ok);
    choose(w->mnuFileItems[6]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("The file name cannot contain '|'.")));
    // Nothing is added and the project's Last counter stays 0.
    EXPECT_EQ(node(QStringLiteral("Root\\Empty"))->childCount(), 0);
    EXPECT_EQ(listValue(QStringLiteral("Empty"), QStringLiteral("Last")), QStringLiteral("0"));
}

TEST_F(SiteSave, ANewNodeWhoseEntryCannotBeStoredIsTakenBack)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops"));
    // A folder in the project list's place: every write of the list fails.
    QFile::remove(listFile());
    // The list file replaced by a folder of the same name.
    QDir().mkpath(listFile());
    // Every box is acknowledged, so the error boxes do not stop the test.
    env.dialogs.acceptAllMessages();
    env.dialogs.answerInput(QStringLiteral("Lost"));
    // The new project's node is removed again when its entry cannot be written, and the selection
    // returns to Shops.
    choose(w->mnuFileItems[0]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("addNewProject_Error:")));
    EXPECT_FALSE(node(QStringLiteral("Root\\Lost")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops"));
    env.dialogs.answerInput(QStringLiteral("Lost site"));
    // A new site under Shops is taken back the same way.
    choose(w->mnuFileItems[3]);
    EXPECT_FALSE(node(QStringLiteral("Root\\Shops\\Lost site")));
}

TEST_F(SiteSave, ANewSiteThatCannotBeStoredLeavesTheShownSiteAsItWas)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Shop"));
    const QByteArray before = bytes(siteFile(QStringLiteral("Shop.vqs")));
    QFile::remove(listFile());
    QDir().mkpath(listFile());
    env.dialogs.acceptAllMessages();
    env.dialogs.answerInput(QStringLiteral("Lost site"));
    // The new site fails, and Shop is shown again rather than the emptied fields.
    choose(w->mnuFileItems[3]);
    ASSERT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Shop"));
    // The fields emptied for the new site must not be taken as the Shop's when the user moves on.
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Shop title"));
    // Leaving Shop must not write the emptied fields into its file.
    click(QStringLiteral("Root\\Shops\\Outlet"));
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop.vqs"))), before);

    // The same for a new project given up on while a site is shown.
    click(QStringLiteral("Root\\Shops\\Shop"));
    env.dialogs.answerInput(QStringLiteral("Lost project"));
    // A failed new project also leaves the site's tab page on show.
    choose(w->mnuFileItems[0]);
    ASSERT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Shop"));
    EXPECT_FALSE(w->SSTab1->isHidden());
    click(QStringLiteral("Root\\Shops\\Outlet"));
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop.vqs"))), before);
}

namespace {

// Text the files' code page cannot hold; it is used below as typed text and in folder names and
// URLs.
const QString kShop = QString::fromUtf8("\xD0\x9C\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB7\xD0\xB8\xD0\xBD");   // "Магазин"

// Builds the box text expected when a field of the site file is refused; the tests pass only
// unheld text, so the optional is expected to hold a value.
QString siteProblem(const QString &field, const QString &text)
{
    return *Platform::unheldProblem(QStringLiteral("The web site file"), field, text);
}

// The box a user types into: a combo box's own line edit.
QWidget *typingTarget(QWidget *box)
{
    // Editable combo boxes take keys in their line edit; any other widget is typed into directly.
    auto *combo = qobject_cast<QComboBox *>(box);
    return combo ? static_cast<QWidget *>(combo->lineEdit()) : box;
}

} // namespace

// Fixture for text that the site file or project list cannot store, with helpers that type or
// paste like a user and save by each route.
class UnheldSiteText : public SiteSave {
protected:
    // Walks up from the control until an ancestor is one of the tab widget's pages; -1 when the
    // control is on none of them.
    static int pageIndexOf(QTabWidget *tabs, QWidget *control)
    {
        for (QWidget *page = control; page; page = page->parentWidget())
            if (tabs->indexOf(page) >= 0)
                return tabs->indexOf(page);
        return -1;
    }
    // The URL toolbar's button of that key.
    QAction *urlButton(const char *key) const
    {
        // Matches the action's data with the key, ignoring case; a missing button fails the test
        // and yields null.
        for (QAction *button : w->ToolbarSiteURLButtons)
            if (button->data().toString().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return button;
        ADD_FAILURE() << key;
        return nullptr;
    }
    // The text replaces the box's own, typed or pasted (Ctrl+V), its page shown first.
    void enter(QTabWidget *pages, QWidget *box, const QString &text, bool paste)
    {
        // The page is brought forward and the box clicked first, so it has focus; Ctrl+A then
        // makes the typed or pasted text replace everything.
        TestSupport::showPageOf(pages, box);
        QWidget *target = typingTarget(box);
        TestSupport::clickOn(target);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else {
            TestSupport::typeText(target, text);
        }
    }
    // Saves by one of the routes a user has (File > Save, a click on another node, the window's
    // close, the arrow key to another node); the refusal box is answered.
    void saveBy(int route)
    {
        // Close asks about exiting first, so Yes is queued before the Ok that acknowledges the
        // refusal.
        if (route == 2)
            env.dialogs.answerMessage(Platform::Yes);   // exit?
        env.dialogs.answerMessage(Platform::Ok);
        if (route == 0) {
            choose(w->mnuFileItems[7]);
        } else if (route == 1) {
            click(QStringLiteral("Root\\Shops"));
        } else if (route == 2) {
            // A refused save keeps the window, so close() must report false.
            EXPECT_FALSE(w->close());
        } else {
            w->TreeView1->setFocus();
            QTest::keyClick(w->TreeView1, Qt::Key_Down);
        }
        QCoreApplication::processEvents();
    }
};

// Every field of the site details refuses what the web site file can not hold, by File > Save, by
// a click or a key to another node and by closing the window: the box names the field, the files keep their
// bytes, and the site stays on show with the text for the user to change.
TEST_F(UnheldSiteText, EveryFieldIsRefusedByEverySaveRouteAndTheFilesKeepTheirBytes)
{
    openWithFullSite();
    env.dialogs.runEventsWhileShown();
    click(QStringLiteral("Root\\Shops\\Shop"));
    const QByteArray site = bytes(siteFile(QStringLiteral("Shop.vqs")));
    const QByteArray list = bytes(listFile());
    const struct {
        QWidget *box;
        const char *field;
    } rows[] = {
        {w->txtSiteTitle, "Title"},   {w->txtSiteKeywords, "Keywords"}, {w->txtSiteDescription, "Description"},
        {w->cboWebType, "Web Type"},  {w->cboLanguage, "Language"},     {w->txtName, "contact name"},
        {w->txtEmail, "E-mail"},      {w->txtCompany, "Company"},       {w->txtAddress, "Address"},
        {w->txtCity, "City"},         {w->txtPostcode, "Postcode"},     {w->txtState, "State"},
        {w->cboCountry, "Country"},   {w->txtPhone, "Phone"},           {w->txtFax, "Fax"},
        {w->txtPassword, "Password"},
    };
    // Counts the rows; route % 4 cycles the four save routes and odd counts paste, so the 16 rows
    // use each route four times.
    int route = 0;
    for (const auto &row : rows) {
        const QString field = QString::fromLatin1(row.field);
        const QString typed = u"a@" + kShop;   // an address to the e-mail check
        enter(w->SSTab1, row.box, typed, route % 2 == 1);
        // Another page is shown first, so the check below sees the refusal bring the field's page
        // forward.
        TestSupport::clickTab(w->SSTab1, pageIndexOf(w->SSTab1, row.box) == 0 ? 1 : 0);   // the user looks elsewhere
        env.dialogs.clearLog();
        saveBy(route % 4);
        ASSERT_FALSE(env.dialogs.shown().isEmpty()) << row.field;
        // The last box names this row's field and the typed text.
        EXPECT_EQ(env.dialogs.shown().back().prompt, siteProblem(field, typed)) << row.field;
        EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop.vqs"))), site) << row.field;
        EXPECT_EQ(bytes(listFile()), list) << row.field;
        EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Shop")) << row.field;
        // The selection stays on the current node.
        EXPECT_EQ(w->TreeView1->selectedItems(), QList<QTreeWidgetItem *>{w->m_currentNode}) << row.field;
        // The refused field is brought forward with the cursor in it.
        EXPECT_EQ(w->SSTab1->currentIndex(), pageIndexOf(w->SSTab1, row.box)) << row.field;
        EXPECT_TRUE(w->focusWidget() == row.box || w->focusWidget() == typingTarget(row.box)) << row.field;
        EXPECT_TRUE(w->isVisible()) << row.field;
        // The field gets text it can hold, so the next row's save fails only because of its own
        // field.
        enter(w->SSTab1, row.box, QStringLiteral("k@example.com"), false);   // the user changes it
        ++route;
    }
    // The custom category being browsed, typed into its box.
    TestSupport::showPageOf(w->SSTab1, w->tabCategory);
    TestSupport::showPageOf(w->tabCategory, w->txtCustomCategory);
    TestSupport::chooseItem(w->cboCustomEngines, w->cboCustomEngines->findText(QStringLiteral("Summit Directory")));
    enter(w->tabCategory, w->txtCustomCategory, kShop, false);
    // The first page is shown before the save, so bringing the box forward is checked.
    TestSupport::clickTab(w->SSTab1, 0);
    env.dialogs.clearLog();
    // Route 1, a click on the project.
    saveBy(1);
    // Focus and visibility return to the category box, and the single box names it after its
    // engine.
    EXPECT_EQ(w->focusWidget(), w->txtCustomCategory);
    EXPECT_TRUE(w->txtCustomCategory->isVisible());
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_EQ(env.dialogs.shown()[0].prompt, siteProblem(QStringLiteral("Category of Summit Directory"), kShop));
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop.vqs"))), site);
}

// "Café" is stored and shown again exactly, and "?" already in a file stays as it was.
TEST_F(UnheldSiteText, TextTheCodePageHoldsIsStoredAndReadBackExactly)
{
    openWithFullSite("shop, ??? old");
    click(QStringLiteral("Root\\Shops\\Shop"));
    enter(w->SSTab1, w->txtSiteTitle, QStringLiteral("Caf\u00E9"), false);
    // Pasted this time; the euro sign is in the code page too.
    enter(w->SSTab1, w->txtCity, QStringLiteral("M\u00FCnchen \u20AC"), true);
    click(QStringLiteral("Root\\Shops"));
    const QByteArray site = bytes(siteFile(QStringLiteral("Shop.vqs")));
    // In the file, é is byte E9 and € is byte 80, each one byte.
    EXPECT_TRUE(site.contains("Title=Caf\xE9\r\n"));
    EXPECT_TRUE(site.contains("City=M\xFCnchen \x80\r\n"));
    EXPECT_TRUE(site.contains("Keyword=shop, ??? old\r\n"));
    click(QStringLiteral("Root\\Shops\\Shop"));
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(w->txtCity->text(), QStringLiteral("M\u00FCnchen \u20AC"));
    // Text the code page holds never raises a box.
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// A no-break space typed or pasted into a multi-line box is stored as one (byte A0), on leaving
// the node.
TEST_F(UnheldSiteText, ANoBreakSpaceInAMultiLineBoxIsStoredAsOne)
{
    openWithFullSite();
    const struct {
        const char *node;
        QTabWidget *pages;
        QPlainTextEdit *box;
        bool paste;
        // The project rows' description goes to the project list.
        const char *key;   // in the site file, else in the project list
    } rows[] = {
        {"Root\\Shops\\Shop", w->SSTab1, w->txtSiteKeywords, false, "Keyword"},
        {"Root\\Shops\\Shop", w->SSTab1, w->txtSiteDescription, true, "Description"},
        {"Root\\Shops", w->SSTab2, w->txtProjectDescr, false, "Description"},
        {"Root\\Shops", w->SSTab2, w->txtProjectDescr, true, "Description"},
    };
    // Incremented before use, so the first row types "hand\xA0made 1" and every row's line is
    // unique.
    char n = '0';
    for (const auto &row : rows) {
        const QByteArray typed = QByteArray("hand\xA0made ") + ++n;
        click(QString::fromLatin1(row.node));
        // The bytes are turned into text through the code page, so the box receives a no-break
        // space.
        enter(row.pages, row.box, Platform::fromAnsi(typed), row.paste);
        click(QStringLiteral("Root\\Empty"));
        // Site rows are checked in Shop.vqs, project rows in the project list.
        const QString file = row.pages == w->SSTab1 ? siteFile(QStringLiteral("Shop.vqs")) : listFile();
        // CRLF on both sides, so the key must start a line and the value end it.
        const QByteArray line = "\r\n" + QByteArray(row.key) + '=' + typed + "\r\n";
        EXPECT_TRUE(bytes(file).contains(line)) << row.key << row.paste;
    }
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// The project description is refused on leaving the project and by the toolbar's Save.
TEST_F(UnheldSiteText, ProjectDescriptionIsRefusedOnLeavingAndByTheToolbar)
{
    openWithProjects();
    click(QStringLiteral("Root\\Empty"));
    const QByteArray list = bytes(listFile());
    // The project description goes to the project list, so the box names that file.
    const QString problem = *Platform::unheldProblem(QStringLiteral("The project list"), QStringLiteral("project description"), kShop);
    enter(w->SSTab2, w->txtProjectDescr, kShop, true);
    // Ok acknowledges the refusal; leaving Empty is refused and it stays current.
    env.dialogs.answerMessage(Platform::Ok);
    click(QStringLiteral("Root\\Shops"));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Empty"));
    env.dialogs.answerMessage(Platform::Ok);
    // The toolbar Save on Empty is refused the same way.
    clickToolbar(QStringLiteral("save"));
    // Exactly two boxes, both the same refusal.
    EXPECT_EQ(env.dialogs.prompts(), (QStringList{problem, problem}));
    EXPECT_EQ(bytes(listFile()), list);
    EXPECT_EQ(Platform::itemTag(node(QStringLiteral("Root\\Empty"))), QString());
}

// A local file whose path the web site file can not hold, such a URL, and a web site file saved
// as or added from such a folder are refused where they are picked or typed; nothing is stored.
TEST_F(UnheldSiteText, LocalFilesUrlsAndSiteFilesAreRefusedWhereTheyArePicked)
{
    openWithFullSite();
    click(QStringLiteral("Root\\Shops\\Shop"));
    // A page in a folder whose name the site file cannot hold.
    const QString outside = env.root() + u'/' + kShop + QStringLiteral("/index.htm");
    env.writeFile(outside, "<html></html>");
    QTreeWidgetItem *row = w->lsvSiteURLs->topLevelItem(0);
    const QString before = Platform::itemTag(row);
    TestSupport::showPageOf(w->SSTab1, w->lsvSiteURLs);
    // A URL row is selected so the file location applies to it.
    TestSupport::clickRow(w->lsvSiteURLs, row);
    env.dialogs.answerFile(outside);
    env.dialogs.answerMessage(Platform::Ok);
    // The picked file is refused at once, and the row's tag keeps its old path.
    TestSupport::clickOn(w->cmdFileLocation);
    EXPECT_EQ(env.dialogs.shown().back().prompt, siteProblem(QStringLiteral("Local File Location"), outside));
    EXPECT_EQ(Platform::itemTag(row), before);

    // A typed URL the file cannot hold is refused when added, so the list keeps its two rows.
    env.dialogs.answerInput(QStringLiteral("http://") + kShop + QStringLiteral(".example/"));
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(w->ToolbarSiteURL->widgetForAction(urlButton("AddURL")));
    EXPECT_EQ(env.dialogs.shown().back().prompt,
              siteProblem(QStringLiteral("URL"), QStringLiteral("http://") + kShop + QStringLiteral(".example/")));
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 2);

    // A web site file saved as, or added, under such a folder.
    const QByteArray list = bytes(listFile());
    const QString siteElsewhere = env.root() + u'/' + kShop + QStringLiteral("/site.vqs");
    const QString problem = *Platform::unheldProblem(QStringLiteral("The project list"), QStringLiteral("web site file"), siteElsewhere);
    env.dialogs.clearLog();
    // Save As into that folder is refused before anything is written; the path would have to go
    // into the project list.
    env.dialogs.answerFile(siteElsewhere, 1);
    env.dialogs.answerMessage(Platform::Ok);
    choose(w->mnuFileItems[8]);
    EXPECT_FALSE(QFile::exists(siteElsewhere));
    // The file is then made to exist so Add Website reaches the same check.
    env.writeFile(siteElsewhere, siteBytes("Elsewhere"));
    env.dialogs.answerFile(siteElsewhere, 1);
    env.dialogs.answerMessage(Platform::Ok);
    choose(w->mnuFileItems[6]);
    // Both refusals name the project list and the path.
    EXPECT_EQ(env.dialogs.prompts().filter(QStringLiteral("can not hold")), (QStringList{problem, problem}));
    // Shops keeps only its two sites, and the list its bytes.
    EXPECT_EQ(childTexts(QStringLiteral("Root\\Shops")), (QStringList{QStringLiteral("Shop"), QStringLiteral("Outlet")}));
    EXPECT_EQ(bytes(listFile()), list);
}

// A URL renamed in place to text the site file can not hold is refused at the save with the box
// naming it; the URL page comes forward with the row selected.
TEST_F(UnheldSiteText, ARenamedUrlIsRefusedWithItsRowSelected)
{
    openWithFullSite();
    click(QStringLiteral("Root\\Shops\\Shop"));
    TestSupport::showPageOf(w->SSTab1, w->lsvSiteURLs);
    QTreeWidgetItem *row = w->lsvSiteURLs->topLevelItem(1);
    TestSupport::clickRow(w->lsvSiteURLs, row);
    // F2 opens the in-place editor, found as the list's child line edit.
    QTest::keyClick(w->lsvSiteURLs, Qt::Key_F2);
    auto *editor = w->lsvSiteURLs->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    const QString url = QStringLiteral("http://www.example.com/") + kShop;
    editor->selectAll();
    TestSupport::typeText(editor, url);
    // Return commits the new text to the row.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(row->text(0), url);
    // Another row is selected and another page shown, so the refusal must bring both back.
    TestSupport::clickRow(w->lsvSiteURLs, w->lsvSiteURLs->topLevelItem(0));
    TestSupport::clickTab(w->SSTab1, pageIndexOf(w->SSTab1, w->lsvSiteURLs) == 0 ? 1 : 0);
    env.dialogs.clearLog();
    saveBy(0);
    // The field is named "URL " plus the URL, and the box shows the URL as the text.
    EXPECT_EQ(env.dialogs.prompts(), QStringList(siteProblem(QStringLiteral("URL ") + url, url)));
    EXPECT_EQ(w->SSTab1->currentIndex(), pageIndexOf(w->SSTab1, w->lsvSiteURLs));
    EXPECT_EQ(w->lsvSiteURLs->currentItem(), row);
    EXPECT_EQ(w->focusWidget(), w->lsvSiteURLs);
}

// From Folder over a folder holding a page whose name the site file can not hold adds the others
// and names that one; the site is then saved without a word.
TEST_F(UnheldSiteText, FromFolderLeavesOutWhatTheSiteFileCanNotHoldAndTheSiteSavesAfterwards)
{
    openWithFullSite();
    click(QStringLiteral("Root\\Shops\\Shop"));
    const QString folder = env.root() + QStringLiteral("/pages");
    env.writeFile(folder + QStringLiteral("/index.htm"), "<html></html>");
    env.writeFile(folder + u'/' + kShop + QStringLiteral(".html"), "<html></html>");
    // Runs once the modal add-URL dialog is up, since the click below blocks until it closes; it
    // fills the folder and domain and presses Get.
    QTimer::singleShot(0, qApp, [folder] {
        auto *dialog = qobject_cast<frmAddURL *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->txtFolder->setText(folder);
        dialog->txtDomain->setText(QStringLiteral("shop.example"));
        TestSupport::clickOn(dialog->Command1[frmAddURL::GetButton]);
    });
    // Acknowledges the box listing the pages left out.
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::showPageOf(w->SSTab1, w->lsvSiteURLs);
    TestSupport::clickOn(w->ToolbarSiteURL->widgetForAction(urlButton("AddFromLocalFolder")));
    EXPECT_EQ(env.dialogs.prompts().filter(QStringLiteral("These pages were not added: ")).size(), 1);
    // The two URLs already there plus index.htm; the unheld page name is not added.
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 3);
    enter(w->SSTab1, w->txtSiteTitle, QStringLiteral("Caf\u00E9"), false);
    env.dialogs.clearLog();
    click(QStringLiteral("Root\\Shops"));
    // Leaving saves without any box, since nothing unheld was added.
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops"));
    const QByteArray site = bytes(siteFile(QStringLiteral("Shop.vqs")));
    EXPECT_TRUE(site.contains("\r\nTitle=Caf\xE9\r\n"));
    // The added page is stored as the domain plus the file's name.
    EXPECT_TRUE(site.contains("\r\nURL3=http://shop.example/index.htm\r\n"));
}

// Under a program folder named outside the code page, the project list and the site file hold
// their paths relative to it: after a restart (a new main window over the same folder) the site
// and its local file are found again.
TEST_F(UnheldSiteText, ProjectsAndSiteFilesAreFoundAgainUnderAProgramFolderNamedOutsideTheCodePage)
{
    // The program folder's own name cannot be held, so stored paths must be relative to it.
    env.renameProgramFolder(kShop + QStringLiteral(" program"));
    openEmpty();
    env.dialogs.answerInput(QStringLiteral("Shops"));
    // Creates a project and a site from nothing, which becomes the list's entry 1.
    choose(w->mnuFileItems[0]);
    env.dialogs.answerInput(QStringLiteral("Shop"));
    choose(w->mnuFileItems[3]);
    enter(w->SSTab1, w->txtSiteTitle, QStringLiteral("Caf\u00E9 shop"), false);
    w->lsvSiteURLs->addRow(QStringLiteral("http://www.example.com/"), {QStringLiteral("http://www.example.com/")},
                           QStringLiteral("HTMLFile"));
    const QString page = programPath(QStringLiteral("pages/index.htm"));
    env.writeFile(page, "<html></html>");
    TestSupport::showPageOf(w->SSTab1, w->lsvSiteURLs);
    TestSupport::clickRow(w->lsvSiteURLs, w->lsvSiteURLs->topLevelItem(0));
    env.dialogs.answerFile(page);
    // The chosen page lies under the program folder.
    TestSupport::clickOn(w->cmdFileLocation);
    click(QStringLiteral("Root\\Shops"));
    EXPECT_TRUE(env.dialogs.prompts().filter(QStringLiteral("can not hold")).isEmpty());
    // Both paths are stored relative: the list names Projects/Shop.vqs and the site names
    // pages/index.htm.
    EXPECT_TRUE(bytes(listFile()).contains("\r\n1=Shop|Projects/Shop.vqs\r\n"));
    EXPECT_TRUE(bytes(siteFile(QStringLiteral("Shop.vqs"))).contains("\r\nLocalFile1=pages/index.htm\r\n"));

    // A new window over the same folder must turn the relative paths back into full ones.
    restart();
    click(QStringLiteral("Root\\Shops\\Shop"));
    EXPECT_EQ(Platform::itemTag(w->m_currentNode), QStringLiteral("1|") + siteFile(QStringLiteral("Shop.vqs")));
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Caf\u00E9 shop"));
    ASSERT_EQ(w->lsvSiteURLs->topLevelItemCount(), 1);
    // The local file's tag is the full path again.
    EXPECT_EQ(Platform::itemTag(w->lsvSiteURLs->topLevelItem(0)), page);
}

// Paths an earlier version wrote with "?" for the program folder's name are looked for at their
// known place: the site file in the projects folder, its report in Reports/Submition. A site whose
// file is found nowhere says so, and what is typed into it stays until a save can store it.
TEST_F(UnheldSiteText, OlderPathsWithQuestionMarksAreFoundAtTheirKnownPlace)
{
    env.renameProgramFolder(kShop + QStringLiteral(" program"));
    installSample();
    // Paths with '?' for each letter the code page lacks, as they are stored when they cannot be
    // held.
    const auto older = [](const QString &path) { return Platform::toAnsi(path); };   // "?" for each Cyrillic letter
    const QString report = programPath(QStringLiteral("Reports/Submition/Shop 1.htm"));
    env.writeFile(report, "<html></html>");
    // The report path in the site file is given in that '?' form.
    env.writeFile(siteFile(QStringLiteral("Shop.vqs")), fullSiteBytes("shop").replace("/nowhere/r.htm", older(report)));
    // Gone's file is never written, so it is found nowhere.
    writeProgramFile(QStringLiteral("project.vqj"), "[Shops]\r\nDescription=\r\nLast=2\r\n1=Shop|"
                                                        + older(siteFile(QStringLiteral("Shop.vqs"))) + "\r\n2=Gone|"
                                                        + older(siteFile(QStringLiteral("Gone.vqs"))) + "\r\n");
    // Display must succeed despite the paths it cannot use as written.
    ASSERT_TRUE(main->Display());

    // Shop is loaded from the Projects folder, and leaving it saves there.
    click(QStringLiteral("Root\\Shops\\Shop"));
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Example Shop"));
    enter(w->SSTab1, w->txtSiteTitle, QStringLiteral("Edited"), false);
    click(QStringLiteral("Root\\Shops"));
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Shop.vqs")), QStringLiteral("Title")), QStringLiteral("Edited"));
    click(QStringLiteral("Root\\Shops\\Shop"));
    TestSupport::showPageOf(w->SSTab1, w->lsvReports);
    ASSERT_EQ(w->lsvReports->topLevelItemCount(), 1);
    TestSupport::clickRow(w->lsvReports, w->lsvReports->topLevelItem(0));
    // The report opens at its real path in Reports/Submition, without any box.
    TestSupport::clickOn(w->cmdViewReport);
    EXPECT_EQ(env.shellRequests, QStringList(QStringLiteral("open:") + report));
    EXPECT_TRUE(env.dialogs.shown().isEmpty());

    env.dialogs.answerMessage(Platform::Ok);
    // The missing file is reported when the site is clicked.
    click(QStringLiteral("Root\\Shops\\Gone"));
    EXPECT_EQ(env.dialogs.prompts().filter(QStringLiteral("The web site file of 'Gone' was not found: ")).size(), 1);
    // The typed title cannot be stored, so leaving fails with a write box, and the site and its
    // text stay on show.
    enter(w->SSTab1, w->txtSiteTitle, QStringLiteral("Typed"), false);
    env.dialogs.answerMessage(Platform::Ok);
    click(QStringLiteral("Root\\Shops"));
    EXPECT_EQ(env.dialogs.prompts().filter(QStringLiteral(" could not be written: ")).size(), 1);
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Gone"));
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Typed"));
}
