// The project tree and the File menu: new project, new web site, rename, remove, the enabling of
// the menu items for every kind of node.
#include <gtest/gtest.h>

#include <optional>

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "support/FailingWrites.h"
#include "core/clsPreference.h"
#include "platform/AnsiCodec.h"
#include "platform/EventLoop.h"

namespace {

// Drives the main window through its project tree and File menu as a user would, then checks the
// tree, the dialogs shown and the bytes of the project list and site files. Each test loads the
// fixture's sample projects and queues answers to dialogs in the order the command will ask for
// them. It then fires the command through a File item, a pop-up item, a key or the tree's in-place
// editor. File bytes taken before a command and compared after it prove that nothing was written.
// kRefused is the message start for refused characters, enabledIndexes reads menu states, and
// TreeCommands::rename drives the editor.
const QString kRefused = QStringLiteral("A WebProject or WebSite file name cannot contain any of the following characters:");

// Collects the indexes from 0 to upTo of the actions that are enabled and are not separators, so
// the lists compared below name only real items; for example, upTo 10 with the root selected gives
// {0}.
QList<int> enabledIndexes(const QVector<QAction *> &items, int upTo)
{
    QList<int> enabled;
    // Bounded by both upTo and the list size, so an upTo past the last action cannot index out of
    // range.
    for (int i = 0; i <= upTo && i < items.size(); ++i) {
        if (!items[i]->isSeparator() && items[i]->isEnabled())
            enabled << i;
    }
    return enabled;
}

} // namespace

// Adds to the fixture only the rename helper, which drives the tree's in-place editor the way a
// user does.
class TreeCommands : public MainWindowTest {
protected:
    // The user renames the current node: F2 (or the click on the selected node) opens the editor,
    // the name is typed over the old one, Enter. False when the editor did not open or opened
    // again with the refused name (then Esc gives up).
    bool rename(const QString &name)
    {
        // With the root selected, F2 opens no editor, and the wait below then returns false before
        // anything is typed.
        QTest::keyClick(w->TreeView1, Qt::Key_F2);
        if (!Platform::waitUntil([this] { return openEditor() != nullptr; }, 2000))
            return false;
        // A QPointer, because committing with Enter can destroy the editor; data() then gives null
        // and the comparison in reopened stays valid.
        QPointer<QLineEdit> editor = openEditor();
        editor->selectAll();
        TestSupport::typeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // An open editor that is not the one typed into means the window refused the name and
        // opened a fresh editor.
        const auto reopened = [&] { return openEditor() && openEditor() != editor.data(); };
        // The wait ends when the node shows the new name or a fresh editor appears; on a 2000 ms
        // timeout the checks below still decide the result.
        Platform::waitUntil([&] { return w->m_currentNode->text(0) == name || reopened(); }, 2000);
        if (reopened()) {
            QTest::keyClick(openEditor(), Qt::Key_Escape);
            // Lets the editor close and the tree settle before the caller's next step.
            QApplication::processEvents();
            return false;
        }
        // Also covers a timeout: the node text is compared once more.
        return w->m_currentNode->text(0) == name;
    }
};

// Node lookups ignore case (the lower-case path finds Shop), each site's tag starts with its entry
// number and a bar, and the first project is current with its description on show.
TEST_F(TreeCommands, LoadBuildsTheTreeAndLeavesEveryFileAsItWas)
{
    openWithProjects();
    const QByteArray list = bytes(listFile());
    const QByteArray outlet = bytes(siteFile(QStringLiteral("Outlet.vqs")));
    ASSERT_TRUE(node(QStringLiteral("Root\\Shops\\Shop")));
    // Shop is entry 1 and Outlet entry 3; entry 2 is free, which the new-site test relies on.
    EXPECT_EQ(Platform::itemTag(node(QStringLiteral("root\\shops\\shop"))).left(2), QStringLiteral("1|"));
    EXPECT_EQ(Platform::itemTag(node(QStringLiteral("Root\\Shops\\Outlet"))).left(2), QStringLiteral("3|"));
    EXPECT_TRUE(node(QStringLiteral("Root\\Empty")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops"));
    EXPECT_EQ(w->txtProjectDescr->toPlainText(), QStringLiteral("Two shop sites"));
    // The first click after the load saves nothing, and the next ones rewrite what is stored.
    click(QStringLiteral("Root\\Shops\\Outlet"));
    click(QStringLiteral("Root\\Empty"));
    // Bytes taken right after the load show that the saves on later clicks wrote back identical
    // content.
    EXPECT_EQ(bytes(listFile()), list);
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Outlet.vqs"))), outlet);
}

// A bracket inside a value, as in "Description=Clients [2026" or "1=Shop [old]|…", must not start
// a new section, so Clients gets one site and its tag is the whole Description value.
TEST_F(TreeCommands, HeaderLikeTextInsideAValueMakesNoProject)
{
    installSample();
    writeProgramFile(QStringLiteral("project.vqj"),
                     "[Clients]\r\nDescription=Clients [2026\r\nLast=1\r\n1=Shop [old]|/nowhere/[x].vqs\r\n");
    // Builds the window from the program file written just above; ASSERT stops the test if that
    // fails.
    ASSERT_TRUE(main->Display());
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(node(QStringLiteral("Root\\Clients\\Shop [old]")));
    EXPECT_EQ(Platform::itemTag(node(QStringLiteral("Root\\Clients"))), QStringLiteral("Clients [2026"));
}

// The typed name is trimmed; the new project gets an empty Description and Last=0 because it has
// no sites, and it becomes current with the open-folder image.
TEST_F(TreeCommands, NewProjectIsTrimmedAddedAndStored)
{
    openWithProjects();
    env.dialogs.answerInput(QStringLiteral("  New One  "));
    choose(w->mnuFileItems[0]);
    ASSERT_TRUE(node(QStringLiteral("Root\\New One")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\New One"));
    EXPECT_EQ(itemImageKey(w->m_currentNode), QStringLiteral("ProjectFolderOpen"));
    EXPECT_EQ(listValue(QStringLiteral("New One"), QStringLiteral("Last")), QStringLiteral("0"));
    // The section is stored with CRLF endings and its keys in this order.
    EXPECT_TRUE(bytes(listFile()).contains("[New One]\r\nDescription=\r\nLast=0\r\n"));
    EXPECT_FALSE(w->SSTab2->isHidden());
    EXPECT_TRUE(w->ToolbarMainButtons[1]->isEnabled());
    EXPECT_EQ(env.dialogs.shown()[0].prompt, QStringLiteral("Please specify a name for your new project:"));
}

// Refusal on two paths: first a name typed at the first prompt, then one typed at the duplicate
// prompt. Each round queues the bad name, Ok for the message, and an empty answer that gives up at
// the re-prompt.
TEST_F(TreeCommands, NamesWithRefusedCharactersAreRefusedEvenAtTheDuplicatePrompt)
{
    openWithProjects();
    const QByteArray list = bytes(listFile());
    // The prompt opens again with the refused name, for the user to change it.
    env.dialogs.answerInput(QStringLiteral("a\"b"));
    env.dialogs.answerMessage(Platform::Ok);
    env.dialogs.answerInput(QString());
    choose(w->mnuFileItems[0]);
    EXPECT_TRUE(env.dialogs.wasShown(kRefused));
    EXPECT_EQ(env.dialogs.shown().last().defaultText, QStringLiteral("a\"b"));

    // "Shops" is a duplicate, so the prompt comes back; "x|y" typed there is refused in turn.
    env.dialogs.answerInput(QStringLiteral("Shops"));
    env.dialogs.answerInput(QStringLiteral("x|y"));
    env.dialogs.answerMessage(Platform::Ok);
    env.dialogs.answerInput(QString());
    choose(w->mnuFileItems[0]);
    EXPECT_EQ(env.dialogs.shown().last().defaultText, QStringLiteral("x|y"));
    // Both projects are still there, and the list keeps its bytes.
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(bytes(listFile()), list);
}

// 'shops' matches Shops regardless of case; an empty answer at the duplicate prompt gives up, and
// the description on show must still be saved for Shops when the user leaves it.
TEST_F(TreeCommands, GivingUpAtTheDuplicatePromptKeepsTheCurrentProjectsData)
{
    openWithProjects();
    env.dialogs.answerInput(QStringLiteral("shops"));
    env.dialogs.answerInput(QString());
    choose(w->mnuFileItems[0]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("The name 'shops' is already exist, please choose a different name:")));
    EXPECT_EQ(env.dialogs.shown().last().title, QStringLiteral("NewProject"));
    EXPECT_EQ(w->txtProjectDescr->toPlainText(), QStringLiteral("Two shop sites"));
    // Leaving the project saves what is on show, which proves the description survived the
    // abandoned command.
    click(QStringLiteral("Root\\Empty"));
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("Description")), QStringLiteral("Two shop sites"));

    // Another name at the prompt goes on.
    click(QStringLiteral("Root\\Shops"));
    env.dialogs.answerInput(QStringLiteral("Shops"));
    // The second answer at the duplicate prompt is trimmed and accepted.
    env.dialogs.answerInput(QStringLiteral(" Shops 2 "));
    choose(w->mnuFileItems[0]);
    EXPECT_TRUE(node(QStringLiteral("Root\\Shops 2")));
}

// A new site made while a site is selected goes into that site's project. It takes free entry 2
// between 1 and 3, while Last stays at 3, the highest entry in use, and its file is named after it
// and stored relative to the program folder.
TEST_F(TreeCommands, NewWebSiteTakesTheFreeEntryAndAFileOfItsOwn)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Shop"));
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Shop title"));
    env.dialogs.answerInput(QStringLiteral("Fresh"));
    choose(w->mnuFileItems[3]);
    QTreeWidgetItem *fresh = node(QStringLiteral("Root\\Shops\\Fresh"));
    ASSERT_TRUE(fresh);
    const QString path = siteFile(QStringLiteral("Fresh.vqs"));
    EXPECT_EQ(Platform::itemTag(fresh), QStringLiteral("2|") + path);
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("2")), QStringLiteral("Fresh|Projects/Fresh.vqs"));
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("Last")), QStringLiteral("3"));
    // The site's file exists at once, with the emptied details.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(siteValue(path, QStringLiteral("Title")), QString());
    // The fields are emptied for the new site, while Shop's own file keeps its title.
    EXPECT_TRUE(w->txtSiteTitle->text().isEmpty());
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Shop.vqs")), QStringLiteral("Title")), QStringLiteral("Shop title"));
}

TEST_F(TreeCommands, KeptDetailsGoOnlyToTheNewSiteNotToALaterSiteWithoutItsFile)
{
    openWithProjects();
    // Turns on keeping the details on show when a new site is made.
    myPreference().setDontClearFields(1);
    click(QStringLiteral("Root\\Shops\\Shop"));
    env.dialogs.answerInput(QStringLiteral("Copy"));
    choose(w->mnuFileItems[3]);
    ASSERT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Copy"));
    // The new site starts with a copy of the details on show.
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Copy.vqs")), QStringLiteral("Title")), QStringLiteral("Shop title"));
    // A site whose file has gone shows empty details, not the copy made for the new site, and says so.
    QFile::remove(siteFile(QStringLiteral("Outlet.vqs")));
    // Ok answers the not-found message that the click on Outlet shows.
    env.dialogs.answerMessage(Platform::Ok);
    click(QStringLiteral("Root\\Shops\\Outlet"));
    EXPECT_TRUE(w->txtSiteTitle->text().isEmpty());
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("The web site file of 'Outlet' was not found: ") + siteFile(QStringLiteral("Outlet.vqs"))));
    // Leaving Outlet stores no title for it, so the copy made for Copy never reaches Outlet's
    // file.
    click(QStringLiteral("Root\\Shops"));
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Outlet.vqs")), QStringLiteral("Title")), QString());
}

// Shop.vqs and a Shop (2).vqs that is not in the list both exist, so a new site named Shop gets
// Shop (3).vqs; it is entry 1 because Empty had no sites, and neither existing file changes.
TEST_F(TreeCommands, NewWebSiteNeverTakesAnExistingFile)
{
    openWithProjects();
    const QByteArray shop = bytes(siteFile(QStringLiteral("Shop.vqs")));
    env.writeFile(siteFile(QStringLiteral("Shop (2).vqs")), "removed site\r\n");
    click(QStringLiteral("Root\\Empty"));
    env.dialogs.answerInput(QStringLiteral("Shop"));
    choose(w->mnuFileItems[3]);
    QTreeWidgetItem *site = node(QStringLiteral("Root\\Empty\\Shop"));
    ASSERT_TRUE(site);
    EXPECT_EQ(Platform::itemTag(site), QStringLiteral("1|") + siteFile(QStringLiteral("Shop (3).vqs")));
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop.vqs"))), shop);
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Shop (2).vqs"))), QByteArray("removed site\r\n"));
}

// On the root neither the File menu nor the toolbar offers a new web site.
TEST_F(TreeCommands, NewWebSiteIsNotOfferedOnTheRoot)
{
    openWithProjects();
    click(QStringLiteral("Root"));
    EXPECT_FALSE(offered(w->mnuFile, w->mnuFileItems[3]));
    EXPECT_FALSE(w->toolbarButton(QStringLiteral("NewWeb"))->isEnabled());
    // An empty dialog log shows that nothing prompted either.
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// The project's section takes the new name with its Last value, its sites' node paths follow, and
// the site frame's title shows the new name.
TEST_F(TreeCommands, RenamingAProjectRenamesItsSectionAndRekeysItsSites)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops"));
    ASSERT_TRUE(rename(QStringLiteral("Stores")));
    EXPECT_TRUE(node(QStringLiteral("Root\\Stores\\Shop")));
    EXPECT_FALSE(node(QStringLiteral("Root\\Shops\\Shop")));
    EXPECT_EQ(listValue(QStringLiteral("Stores"), QStringLiteral("Last")), QStringLiteral("3"));
    EXPECT_FALSE(bytes(listFile()).contains("[Shops]"));
    EXPECT_EQ(w->fraSiteInfo[0]->title(), QStringLiteral("Stores"));
    // A new site of an existing name in the renamed project is a duplicate.
    env.dialogs.answerInput(QStringLiteral("Shop"));
    // Gives up at the duplicate prompt.
    env.dialogs.answerInput(QString());
    choose(w->mnuFileItems[3]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("The name 'Shop' is already exist")));
    // A second rename starts from the new name.
    ASSERT_TRUE(rename(QStringLiteral("Shops Again")));
    EXPECT_TRUE(bytes(listFile()).contains("[Shops Again]"));
}

// A rename that changes only case updates the node text but leaves the list's bytes as they were;
// F2 on the root opens no editor.
TEST_F(TreeCommands, CaseOnlyRenameStoresNothingAndTheRootCannotBeRenamed)
{
    openWithProjects();
    const QByteArray list = bytes(listFile());
    click(QStringLiteral("Root\\Shops"));
    ASSERT_TRUE(rename(QStringLiteral("SHOPS")));
    EXPECT_EQ(w->m_currentNode->text(0), QStringLiteral("SHOPS"));
    EXPECT_EQ(bytes(listFile()), list);
    click(QStringLiteral("Root"));
    QTest::keyClick(w->TreeView1, Qt::Key_F2);
    EXPECT_FALSE(openEditor());
}

// "outlet" clashes with sibling Outlet regardless of case, so the editor reopens and rename
// returns false. "a/b" then fails on its characters, and a Delete afterwards removes the right
// entry, 1, keeping Outlet's entry 3.
TEST_F(TreeCommands, RefusedRenameShowsTheOldNameAndLaterCommandsActOnTheRightEntry)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Shop"));
    const QByteArray list = bytes(listFile());
    // Ok answers the clash message; another Ok is queued below for the refused-characters message.
    env.dialogs.answerMessage(Platform::Ok);
    EXPECT_FALSE(rename(QStringLiteral("outlet")));
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("Cannot rename 'Shop'. A file with the name you specified already exists")));
    EXPECT_EQ(w->m_currentNode->text(0), QStringLiteral("Shop"));
    EXPECT_EQ(bytes(listFile()), list);
    env.dialogs.answerMessage(Platform::Ok);
    EXPECT_FALSE(rename(QStringLiteral("a/b")));
    EXPECT_TRUE(env.dialogs.wasShown(kRefused));
    EXPECT_EQ(w->m_currentNode->text(0), QStringLiteral("Shop"));

    env.dialogs.answerMessage(Platform::Yes);
    QTest::keyClick(w->TreeView1, Qt::Key_Delete);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("Are you sure you want to remove this web site : Shop ?")));
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("1")), QString());
    EXPECT_TRUE(listValue(QStringLiteral("Shops"), QStringLiteral("3")).startsWith(QStringLiteral("Outlet|")));
    EXPECT_FALSE(node(QStringLiteral("Root\\Shops\\Shop")));
    EXPECT_TRUE(node(QStringLiteral("Root\\Shops\\Outlet")));
}

// The renamed site keeps its file but its entry is rewritten under the new name, and the node
// keeps its place after Shop even though Aardvark sorts first.
TEST_F(TreeCommands, RenamingASiteRewritesItsEntryAndKeepsItsFile)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Outlet"));
    ASSERT_TRUE(rename(QStringLiteral("Aardvark")));
    // The list held the full path; the renamed entry holds it relative to the program folder.
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("3")), QStringLiteral("Aardvark|Projects/Outlet.vqs"));
    // Only the renamed node's own children are sorted; its place stays.
    EXPECT_EQ(childTexts(QStringLiteral("Root\\Shops")), (QStringList{QStringLiteral("Shop"), QStringLiteral("Aardvark")}));
    // The same name in another project is no duplicate.
    click(QStringLiteral("Root\\Empty"));
    // A site named Other is made in Empty and then renamed to Shop, a name already used in Shops.
    env.dialogs.answerInput(QStringLiteral("Other"));
    choose(w->mnuFileItems[3]);
    ASSERT_TRUE(rename(QStringLiteral("Shop")));
    EXPECT_TRUE(node(QStringLiteral("Root\\Empty\\Shop")));
}

// Removing a site selects the next node without saving the removed site's edits into it. With no
// site left, the project is selected, and removing projects walks back to the remaining project
// and finally to the root.
TEST_F(TreeCommands, RemovingPicksTheNextNodeWithoutWritingIntoIt)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Shop"));
    const QByteArray outlet = bytes(siteFile(QStringLiteral("Outlet.vqs")));
    // An edit on the site being removed; it must not end up in Outlet's file.
    w->txtSiteTitle->setText(QStringLiteral("edited before removal"));
    env.dialogs.answerMessage(Platform::Yes);
    choose(w->mnuFileItems[4]);
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Outlet"));
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Outlet title"));
    click(QStringLiteral("Root\\Shops\\Outlet"));   // the next save writes Outlet's own details
    EXPECT_EQ(bytes(siteFile(QStringLiteral("Outlet.vqs"))), outlet);
    // The file of a removed site stays on disk.
    EXPECT_TRUE(QFile::exists(siteFile(QStringLiteral("Shop.vqs"))));

    // Outlet is now the only site left in Shops.
    env.dialogs.answerMessage(Platform::Yes);
    choose(w->mnuFileItems[4]);
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops"));   // the only site gone: its project

    click(QStringLiteral("Root\\Empty"));
    env.dialogs.answerMessage(Platform::Yes);
    // Item 1 removes the project, after the warning that its sites go with it.
    choose(w->mnuFileItems[1]);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("If you remove this project: Empty, all web sites under this "
                                                    "project will also be removed.\r\n\r\nAre you sure you want to "
                                                    "remove: Empty ?")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops"));
    EXPECT_FALSE(bytes(listFile()).contains("[Empty]"));
    // Removing Empty leaves the Shops section intact.
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("Description")), QStringLiteral("Two shop sites"));

    env.dialogs.answerMessage(Platform::Yes);
    choose(w->mnuFileItems[1]);
    EXPECT_EQ(currentKey(), QStringLiteral("Root"));
}

// File > Delete Website, the pop-up's and the Delete key are one route: the question, and no save
// first, so the site goes with its edits whether or not its file can be written. No keeps the
// site and its edits on show.
TEST_F(TreeCommands, DeletingAnEditedSiteAsksAndGivesUpItsEditsOnEveryRoute)
{
    // Runs every fault with every route, nine runs in all, each from freshly written projects and
    // a restart, so one run's removal does not carry into the next.
    enum Fault { None, ReadOnly, DiskFull };
    enum Route { FileMenu, Popup, DeleteKey };
    const QString shop = QStringLiteral("Root\\Shops\\Shop");
    const QString question = QStringLiteral("Are you sure you want to remove this web site : Shop ?");
    for (const Fault fault : {None, ReadOnly, DiskFull}) {
        for (const Route route : {FileMenu, Popup, DeleteKey}) {
            // Failures are labelled with the enum values, for example "1 route 2" for ReadOnly
            // through the Delete key.
            SCOPED_TRACE(std::to_string(fault) + " route " + std::to_string(route));
            writeProjects();
            restart();
            const QString file = siteFile(QStringLiteral("Shop.vqs"));
            const QByteArray before = bytes(file);
            click(shop);
            typeTitle(QStringLiteral("edited, then deleted"));
            // Optional so that a guard exists only for its own fault and ends with the iteration.
            std::optional<TestSupport::ReadOnlyPaths> readOnly;
            std::optional<TestSupport::FailingWrites> diskFull;
            if (fault == ReadOnly)
                readOnly.emplace(QStringList{file});
            if (fault == DiskFull)
                diskFull.emplace(0, file);
            // Clears the log so that prompts() holds just the questions of the two removals below.
            env.dialogs.clearLog();
            const auto remove = [&](int answer) {
                env.dialogs.answerMessage(answer);
                if (route == FileMenu) {
                    choose(w->mnuFileItems[4]);
                } else if (route == Popup) {
                    chooseFromPopup(w->mnuPopupItems[4]);
                } else {
                    // Focus is needed so that the key reaches the tree.
                    w->TreeView1->setFocus();
                    QTest::keyClick(w->TreeView1, Qt::Key_Delete);
                }
            };
            remove(Platform::No);
            EXPECT_EQ(currentKey(), shop);
            EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("edited, then deleted"));
            remove(Platform::Yes);
            // Exactly two prompts and no write error, even when the file is read-only, so no save
            // was tried before removing.
            EXPECT_EQ(env.dialogs.prompts(), (QStringList{question, question}));
            EXPECT_FALSE(node(shop));
            EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("1")), QString());
            // The file keeps its bytes even with no fault, so the edits were given up, not saved.
            EXPECT_EQ(bytes(file), before);
            EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Outlet"));
            EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Outlet title"));
        }
    }
}

// A removal the project list can not store says so, naming the list and the reason, and removes
// nothing: the node stays.
TEST_F(TreeCommands, ARemovalTheProjectListCanNotStoreIsSaidAndRemovesNothing)
{
    // Each row makes the list read-only only for its own iteration, answers Yes to the question
    // and Ok to the error, and expects the last prompt to name the list and the reason.
    openWithProjects();
    const QString reason = QStringLiteral(" could not be written: the file is read-only.");
    const struct {
        const char *node;
        int item;
        QString prompt;
    } rows[] = {
        {"Root\\Shops\\Shop", 4, QStringLiteral("removeSelectedNode_Error: The file ") + listFile() + reason},
        {"Root\\Empty", 1, QStringLiteral("removeProject_Error: The project list ") + listFile() + reason},
    };
    const QByteArray list = bytes(listFile());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.node);
        const QString key = QString::fromLatin1(row.node);
        click(key);
        TestSupport::ReadOnlyPaths readOnly({listFile()});
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Yes);
        env.dialogs.answerMessage(Platform::Ok);
        choose(w->mnuFileItems[row.item]);
        // The two routes report the error with different leading words but the same reason.
        EXPECT_EQ(env.dialogs.prompts().last(), row.prompt);
        EXPECT_EQ(currentKey(), key);
        EXPECT_EQ(bytes(listFile()), list);
    }
}

// The first No is asked for the current Shops after the load. On the root, Delete only beeps, and
// the File item is not offered, so the one dialog shown is that first question.
TEST_F(TreeCommands, NoAtTheQuestionAndDeleteOnTheRootRemoveNothing)
{
    openWithProjects();
    const QByteArray list = bytes(listFile());
    env.dialogs.answerMessage(Platform::No);
    choose(w->mnuFileItems[1]);
    EXPECT_TRUE(node(QStringLiteral("Root\\Shops")));
    click(QStringLiteral("Root"));
    QTest::keyClick(w->TreeView1, Qt::Key_Delete);   // only a beep: no question
    // Chooses the item only if it is offered; on the root it is not, so nothing runs.
    chooseIfOffered(w->mnuFile, w->mnuFileItems[1]);
    EXPECT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(bytes(listFile()), list);
}

// States are read after the menu or pop-up has been opened for the current node. The root offers
// only item 0; a project adds 1, 3, 6 and 10; a site drops 1 and adds 4, 7 and 8.
TEST_F(TreeCommands, MenuItemsAreOfferedByKindOfNode)
{
    openWithProjects();
    click(QStringLiteral("Root"));
    lookAt(w->mnuFile);
    EXPECT_EQ(enabledIndexes(w->mnuFileItems, 10), QList<int>{0});
    openPopup();
    // Esc closes the pop-up, so the next click is not swallowed by it.
    QTest::keyClick(w->mnuPopup, Qt::Key_Escape);
    EXPECT_EQ(enabledIndexes(w->mnuPopupItems, 10), QList<int>{0});

    click(QStringLiteral("Root\\Shops"));
    lookAt(w->mnuFile);
    EXPECT_EQ(enabledIndexes(w->mnuFileItems, 10), (QList<int>{0, 1, 3, 6, 10}));
    openPopup();
    QTest::keyClick(w->mnuPopup, Qt::Key_Escape);
    EXPECT_EQ(enabledIndexes(w->mnuPopupItems, 10), (QList<int>{0, 1, 3, 6, 10}));

    click(QStringLiteral("Root\\Shops\\Shop"));
    lookAt(w->mnuFile);
    EXPECT_EQ(enabledIndexes(w->mnuFileItems, 10), (QList<int>{0, 3, 4, 6, 7, 8, 10}));
    // The later File items are always there.
    EXPECT_EQ(enabledIndexes(w->mnuFileItems, 15), (QList<int>{0, 3, 4, 6, 7, 8, 10, 12, 13, 15}));

    // On the Engines page the site-only File items 4, 7 and 8 are no longer offered, and the
    // Engines menu offers nothing on the root.
    clickToolbar(QStringLiteral("Engines"));
    lookAt(w->mnuFile);
    EXPECT_EQ(enabledIndexes(w->mnuFileItems, 10), (QList<int>{0, 3, 6, 10}));
    lookAt(w->mnuEngines);
    EXPECT_EQ(enabledIndexes(w->mnuEngineItems, 8), (QList<int>{0, 1, 3, 4, 6, 8}));
    click(QStringLiteral("Root"));
    lookAt(w->mnuEngines);
    EXPECT_EQ(enabledIndexes(w->mnuEngineItems, 8), QList<int>{});
}

// On the Engines page, pop-up item 4 still removes the site, although File item 4 is not offered
// there.
TEST_F(TreeCommands, PopupDeleteOfASiteWorksWhileTheEnginesPageIsShowing)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Shop"));
    clickToolbar(QStringLiteral("Engines"));
    env.dialogs.answerMessage(Platform::Yes);
    chooseFromPopup(w->mnuPopupItems[4]);
    EXPECT_FALSE(node(QStringLiteral("Root\\Shops\\Shop")));
    EXPECT_TRUE(listValue(QStringLiteral("Shops"), QStringLiteral("1")).isEmpty());
}

// Pop-up item 3 makes a new web site as File item 3 does; item 10 opens the editor on the new
// node.
TEST_F(TreeCommands, PopupRenameStartsEditingAndOtherItemsRunTheFileItems)
{
    openWithProjects();
    click(QStringLiteral("Root\\Empty"));
    env.dialogs.answerInput(QStringLiteral("Via Popup"));
    chooseFromPopup(w->mnuPopupItems[3]);
    EXPECT_TRUE(node(QStringLiteral("Root\\Empty\\Via Popup")));
    chooseFromPopup(w->mnuPopupItems[10]);
    EXPECT_TRUE(w->TreeView1->findChild<QLineEdit *>());
}

// Double-clicking a project sorts its children regardless of case: alpha, Outlet, Shop. The
// selection stays on the project.
TEST_F(TreeCommands, DoubleClickSortsTheChildrenIgnoringCase)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops"));
    env.dialogs.answerInput(QStringLiteral("alpha"));
    choose(w->mnuFileItems[3]);
    TestSupport::doubleClickRow(w->TreeView1, node(QStringLiteral("Root\\Shops")));
    EXPECT_EQ(childTexts(QStringLiteral("Root\\Shops")),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Outlet"), QStringLiteral("Shop")}));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops"));
}

// A project or site name the project list can not hold is refused, new or renamed, with the box
// naming it; the list keeps its bytes and the tree its nodes. "Café" is stored as it is.
TEST_F(TreeCommands, NamesTheProjectListCanNotHoldAreRefusedNewOrRenamed)
{
    openWithProjects();
    // A name the project list can not hold, as the checks below expect; the rows try it on each of
    // the four ways a name gets into the list.
    const QString name = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82");   // "Проект"
    const QString holder = QStringLiteral("The project list");
    const QByteArray list = bytes(listFile());
    const struct {
        const char *node;
        int item;   // a File item for a new node, -1 for a rename
        const char *field;
    } rows[] = {
        {"Root\\Shops", 0, "project name"},
        {"Root\\Shops", 3, "web site name"},
        {"Root\\Shops", -1, "project name"},
        {"Root\\Shops\\Outlet", -1, "web site name"},
    };
    for (const auto &row : rows) {
        // Prompt answers are queued only for new names; a rename types the name into the editor
        // instead.
        click(QString::fromLatin1(row.node));
        env.dialogs.clearLog();
        if (row.item >= 0)
            env.dialogs.answerInput(name);
        env.dialogs.answerMessage(Platform::Ok);
        if (row.item >= 0) {
            env.dialogs.answerInput(QString());   // the prompt again, with the typed name, given up
            choose(w->mnuFileItems[row.item]);
            // The re-prompt offers the typed name back as its default.
            EXPECT_EQ(env.dialogs.shown().back().defaultText, name);
        } else {
            EXPECT_FALSE(rename(name));
        }
        // Exactly one problem prompt, worded as unheldProblem words it for this field and name.
        EXPECT_EQ(env.dialogs.prompts().filter(QStringLiteral("can not hold")),
                  QStringList(*Platform::unheldProblem(holder, QString::fromLatin1(row.field), name)))
            << row.node << row.item;
        EXPECT_EQ(bytes(listFile()), list) << row.node << row.item;
        EXPECT_EQ(currentKey(), QString::fromLatin1(row.node));
        // section with -1 takes the last part of the path, for example "Outlet" from
        // "Root\\Shops\\Outlet".
        EXPECT_EQ(w->m_currentNode->text(0), QString::fromLatin1(row.node).section(u'\\', -1));
    }
    // The root still holds its two projects in their order.
    EXPECT_EQ(childTexts(QStringLiteral("Root")), (QStringList{QStringLiteral("Shops"), QStringLiteral("Empty")}));

    click(QStringLiteral("Root\\Shops"));
    ASSERT_TRUE(rename(QStringLiteral("Caf\u00E9")));
    // The accepted name is written as the single byte 0xE9, not as a multi-byte sequence.
    EXPECT_TRUE(bytes(listFile()).startsWith("[Caf\xE9]\r\n"));
    click(QStringLiteral("Root\\Caf\u00E9"));
    env.dialogs.answerInput(QStringLiteral("Cr\u00E8me"));
    choose(w->mnuFileItems[3]);
    // The new site's file name carries the same accented name.
    EXPECT_EQ(listValue(QStringLiteral("Caf\u00E9"), QStringLiteral("2")), QStringLiteral("Cr\u00E8me|Projects/Cr\u00E8me.vqs"));
}
