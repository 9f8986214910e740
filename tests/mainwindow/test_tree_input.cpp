// The project tree driven by the mouse and the keyboard, as the user drives it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include "MainWindowFixture.h"
#include "platform/EventLoop.h"

class TreeInput : public MainWindowTest {
protected:
    // Returns the centre of the node's row in viewport coordinates, which is what a mouse click on
    // the viewport expects. A collapsed or missing node gives an empty rectangle, so the click
    // lands near the top-left corner instead of failing here.
    QPoint centreOf(const QString &key) const
    {
        return w->TreeView1->visualItemRect(node(key)).center();
    }
};

TEST_F(TreeInput, AMouseClickRunsTheNodeClickOnce)
{
    openWithProjects();
    // The click goes to the viewport, not the tree widget, because the items are painted and
    // hit-tested there.
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("Root\\Shops\\Outlet")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Outlet"));
    // The title box is filled from the site's file, which shows that the click loaded the site and
    // not only moved the selection.
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Outlet title"));
    EXPECT_FALSE(w->SSTab1->isHidden());
    // Edits reach the file when the user clicks elsewhere.
    w->txtSiteTitle->setText(QStringLiteral("clicked away"));
    // Leaving Outlet is what writes its pending edit, so the file is checked only after this
    // second click.
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("Root\\Empty")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Empty"));
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Outlet.vqs")), QStringLiteral("Title")), QStringLiteral("clicked away"));
}

TEST_F(TreeInput, MovingByTheKeyboardCountsAsAClick)
{
    openWithProjects();
    w->TreeView1->setFocus();
    // Opening selects Root\Shops, so one Down moves to its first child, Root\Shops\Shop.
    QTest::keyClick(w->TreeView1, Qt::Key_Down);
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Shop"));
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Shop title"));
    // The tree's current item and m_currentNode agree, so the keyboard path updates the same state
    // that a click does.
    EXPECT_EQ(w->TreeView1->currentItem(), w->m_currentNode);
    // A later click on that node runs the click handling (its auto-save) again.
    w->txtSiteTitle->setText(QStringLiteral("saved by the click"));
    // Clicking the node that is already current still saves, so the handling does not skip a click
    // on an unchanged node.
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("Root\\Shops\\Shop")));
    EXPECT_EQ(siteValue(siteFile(QStringLiteral("Shop.vqs")), QStringLiteral("Title")), QStringLiteral("saved by the click"));
}

TEST_F(TreeInput, ARightClickKeepsTheCurrentNodeAndOffersItsItems)
{
    openWithProjects();
    // Shop is made current first, so the check below shows that the right-click on another node
    // leaves it current.
    click(QStringLiteral("Root\\Shops\\Shop"));
    // The menu opens without a nested loop here: the close must not outlive the window.
    QTimer::singleShot(0, w->mnuPopup, [menu = w->mnuPopup] { menu->close(); });
    QTest::mouseClick(w->TreeView1->viewport(), Qt::RightButton, {}, centreOf(QStringLiteral("Root\\Empty")));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Shops\\Shop"));
    EXPECT_TRUE(w->mnuPopupItems[4]->isEnabled());
    EXPECT_FALSE(w->mnuPopupItems[1]->isEnabled());
}

TEST_F(TreeInput, TheDeleteKeyRemovesTheCurrentNode)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Outlet"));
    w->TreeView1->setFocus();
    // The Yes is queued before the key so that the confirmation gets its answer without blocking
    // the test.
    env.dialogs.answerMessage(Platform::Yes);
    QTest::keyClick(w->TreeView1, Qt::Key_Delete);
    EXPECT_FALSE(node(QStringLiteral("Root\\Shops\\Outlet")));
    EXPECT_EQ(listValue(QStringLiteral("Shops"), QStringLiteral("3")), QString());
}

TEST_F(TreeInput, TypingInTheLabelEditorRenames)
{
    openWithProjects();
    click(QStringLiteral("Root\\Empty"));
    QTest::keyClick(w->TreeView1, Qt::Key_F2);
    QLineEdit *editor = openEditor();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);   // the editor commits from the event loop
    EXPECT_TRUE(Platform::waitUntil([this] { return node(QStringLiteral("Root\\Renamed")) != nullptr; }, 2000));
    // The rename also rewrites the section header in the list file, not only the tree label.
    EXPECT_TRUE(bytes(listFile()).contains("[Renamed]"));

    // A refused name: the old name shows and the editor opens again with the typed text.
    ASSERT_TRUE(Platform::waitUntil([this] { return openEditor() == nullptr; }, 2000));
    QTest::keyClick(w->TreeView1, Qt::Key_F2);
    editor = openEditor();
    ASSERT_TRUE(editor);
    // Shops is the name of an existing sibling, Root\Shops, and is therefore refused.
    editor->setText(QStringLiteral("Shops"));
    env.dialogs.answerMessage(Platform::Ok);
    QTest::keyClick(editor, Qt::Key_Return);
    // The refusal message has taken the queued Ok once no answers are pending.
    EXPECT_TRUE(Platform::waitUntil([this] { return env.dialogs.pendingAnswers() == 0; }, 2000));
    EXPECT_EQ(w->m_currentNode->text(0), QStringLiteral("Renamed"));
    ASSERT_TRUE(Platform::waitUntil([this] {
        QLineEdit *again = openEditor();
        return again && again->text() == QStringLiteral("Shops");
    }, 2000));
    // Escape drops the reopened text, so the node keeps the name it already had.
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(w->m_currentNode->text(0), QStringLiteral("Renamed"));
}

TEST_F(TreeInput, ClickingASiteWhileItsProjectIsBeingRenamedRenamesAndOpensTheSite)
{
    openWithProjects();
    ASSERT_EQ(currentKey(), QStringLiteral("Root\\Shops"));   // the first node is selected on opening
    QTest::keyClick(w->TreeView1, Qt::Key_F2);
    QLineEdit *editor = openEditor();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Stores"));
    // The click on a child commits the open rename first, so the clicked node's key becomes
    // Root\Stores\Outlet.
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("Root\\Shops\\Outlet")));
    QApplication::processEvents();
    EXPECT_TRUE(bytes(listFile()).contains("[Stores]"));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Stores\\Outlet"));
    EXPECT_EQ(w->TreeView1->currentItem(), w->m_currentNode);
    EXPECT_EQ(w->txtSiteTitle->text(), QStringLiteral("Outlet title"));
    EXPECT_FALSE(w->SSTab1->isHidden());
}


// A refused rename whose editor is left by a click on another node closes the editor; the node
// shows its stored name and nothing is stored.
TEST_F(TreeInput, ARefusedRenameLeftByAClickElsewhereShowsTheStoredName)
{
    openWithProjects();
    click(QStringLiteral("Root\\Shops\\Shop"));
    // The list file is taken before the edit so that the last check can compare it byte for byte.
    const QByteArray list = bytes(listFile());
    const QString shop = QString::fromUtf8("\xD0\x9C\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB7\xD0\xB8\xD0\xBD");   // "Магазин"
    QTest::keyClick(w->TreeView1, Qt::Key_F2);
    QLineEdit *editor = openEditor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    // The text is typed key by key after selectAll, so it replaces the old name the way a user
    // would.
    TestSupport::typeText(editor, shop);
    env.dialogs.answerMessage(Platform::Ok);
    QTest::keyClick(editor, Qt::Key_Return);
    // A new editor object holding the typed text shows that the refusal reopened the editor.
    ASSERT_TRUE(Platform::waitUntil([&] { return openEditor() && openEditor() != editor && openEditor()->text() == shop; }, 2000));
    // A second Ok is queued for the refusal that is shown when the click leaves the reopened
    // editor.
    env.dialogs.answerMessage(Platform::Ok);
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("Root\\Empty")));
    QApplication::processEvents();
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(node(QStringLiteral("Root\\Shops\\Shop"))->text(0), QStringLiteral("Shop"));
    EXPECT_EQ(currentKey(), QStringLiteral("Root\\Empty"));
    EXPECT_EQ(bytes(listFile()), list);
}
