/*
 * Drives the widgets under test with QTest events, as a user would. The click and choose helpers
 * first check, through visibleToUser, that the control is on screen; when it is not, they record a
 * non-fatal gtest failure and do nothing. The composite helpers build on the simple ones:
 * clickHeader and clickTab work out a point and call clickAt, clickOnPage shows the page first,
 * and chooseFromMenuBar opens a title and calls chooseFromMenu. A drag runs inline, through a zero
 * timer that fires inside the drag's own loop, or the test is run again in a child process on the
 * minimal platform. Message boxes are answered by a 10 ms poll parented to the application.
 */
#include "UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTimer>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace TestSupport {

namespace {

bool visibleToUser(QWidget *control)
{
    // EXPECT rather than ASSERT, so the test goes on and the caller skips its action on false. The
    // message names the class and any "text" property, and a null control is printed as "null"
    // instead of being dereferenced.
    EXPECT_TRUE(control && control->isVisible())
        << (control ? control->metaObject()->className() : "null") << " '"
        << (control ? control->property("text").toString().toStdString() : std::string()) << "' is not on screen";
    return control && control->isVisible();
}

} // namespace

bool showWindow(QWidget *window)
{
    window->show();
    window->activateWindow();
    // False when the window was not exposed within QTest's default wait; the header marks it
    // nodiscard so that callers assert on it.
    return QTest::qWaitForWindowExposed(window);
}

void clickOn(QWidget *control)
{
    if (visibleToUser(control))
        QTest::mouseClick(control, Qt::LeftButton);
}

void clickAt(QWidget *viewport, QPoint at)
{
    if (visibleToUser(viewport))
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
}

// A view takes a double click only on the row the button went down on, as after a real first click.
void doubleClickAt(QWidget *viewport, QPoint at)
{
    if (!visibleToUser(viewport))
        return;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

// The window system turns a right press into a context menu request; a test's press goes straight
// to the widget, so the request is sent as the window would send it.
void rightClickAt(QWidget *viewport, QPoint at)
{
    if (!visibleToUser(viewport))
        return;
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    // The request carries both the local point and its global position, as the window system sends
    // it. It is sent synchronously, so a context menu handler, and any menu it execs, runs before
    // the release below.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

void clickHeader(QTreeView *view, int column)
{
    QHeaderView *header = view->header();
    // The middle of the section: its left edge in viewport coordinates plus half its width, at
    // half the header's height. For example, a section starting at 100 that is 80 wide gives x
    // 140.
    clickAt(header->viewport(),
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}

void clickTab(QTabWidget *tabs, int index)
{
    clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(index).center());
}

void showPageOf(QTabWidget *tabs, QWidget *control)
{
    // Climbs from the control through its parents until one of them is a page of these tabs. A
    // control outside the tab widget matches none, and nothing is clicked.
    for (QWidget *page = control; page; page = page->parentWidget()) {
        if (const int index = tabs->indexOf(page); index >= 0) {
            if (index != tabs->currentIndex())
                clickTab(tabs, index);
            return;
        }
    }
}

void clickOnPage(QTabWidget *tabs, QWidget *control)
{
    showPageOf(tabs, control);
    clickOn(control);
}

void chooseItem(QComboBox *combo, int index)
{
    if (!visibleToUser(combo))
        return;
    // F4 opens a QComboBox's popup list. The ASSERT below ends this void helper at once when the
    // list did not open.
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(list->isVisible()) << "the combo box's list did not open";
    // Steps Down or Up toward the index at most count() times, so an index that is never reached
    // ends the loop. The EXPECT then reports it, but Return still takes whatever row is current.
    for (int step = 0; step < combo->count() && list->currentIndex().row() != index; ++step)
        QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), index) << "item not reached";
    QTest::keyClick(list, Qt::Key_Return);
}

void chooseFromMenu(QMenu *menu, QAction *item)
{
    if (!visibleToUser(menu))
        return;
    // Up to size()+1 Down presses are enough to pass once over every action, starting from none
    // active. When the item is still not active, Escape closes the menu so that no popup stays
    // open for later steps.
    for (qsizetype step = 0; step <= menu->actions().size() && menu->activeAction() != item; ++step)
        QTest::keyClick(menu, Qt::Key_Down);
    if (menu->activeAction() != item) {
        ADD_FAILURE() << "menu item '" << item->text().toStdString() << "' cannot be reached";
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
    }
    QTest::keyClick(menu, Qt::Key_Return);
}

void chooseFromMenuBar(QMenuBar *bar, QAction *item)
{
    for (QAction *title : bar->actions()) {
        if (title->menu() && title->menu()->actions().contains(item)) {
            // Only the first title whose menu directly holds the item is opened; submenus are not
            // searched.
            clickAt(bar, bar->actionGeometry(title).center());
            chooseFromMenu(title->menu(), item);
            return;
        }
    }
    ADD_FAILURE() << "no menu of the bar holds '" << item->text().toStdString() << "'";
}

bool dragsRun()
{
    // Only the offscreen platform is ruled out; any other platform name counts as running drags.
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void runTestWhereDragsRun()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromStdString(std::string(test->test_suite_name()) + '.' + test->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is this same test binary. main() keeps a QT_QPA_PLATFORM already set, so the child
    // runs on the minimal platform, and the gtest filter runs only the current test.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal:enable_fonts"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    // Within the test's own time limit, with room for a slow (sanitized) build.
    const bool ended = child.waitForFinished(240000);
    if (!ended)
        child.kill();
    // Merged channels put the child's whole output, including its gtest summary, into this one
    // read. A pass needs a normal exit, code 0 and "1 test" passed, so a filter that matched
    // nothing fails too.
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                && output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        << "on the minimal platform:\n" << output.toStdString();
}

bool dragWithMouse(QWidget *source, QPoint from, QWidget *target, QPoint to)
{
    bool began = false;
    QTimer inDrag;
    inDrag.setSingleShot(true);
    // A zero timer fires only once some event loop runs. The drag started by the move below runs
    // its own loop, so the lambda moves and releases inside the drag. With target as the context,
    // the lambda is dropped if target is deleted.
    QObject::connect(&inDrag, &QTimer::timeout, target, [&] {
        began = true;
        QTest::mouseMove(target, to);
        QTest::mouseMove(target, to);
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(source, Qt::LeftButton, {}, from);
    inDrag.start(0);
    const QPoint away = from + QPoint(QApplication::startDragDistance() + 2, 0);
    QTest::mouseMove(source, away);
    // No drag loop ran during the move, so the timer never fired. It is stopped so that it cannot
    // fire later, and the press ends at the moved point.
    if (!began) {
        inDrag.stop();
        QTest::mouseRelease(source, Qt::LeftButton, {}, away);
    }
    // The drag hands its release on to the widget under the mouse once it is over, as a posted
    // event: delivered now, as the event loop would, so that it ends no later drag.
    QCoreApplication::sendPostedEvents();
    return began;
}

void whenMessageBoxShows(const std::function<void(QMessageBox &box)> &act)
{
    // Parented to qApp so it outlives this call and runs from any event loop, a modal box's own
    // included. It deletes itself on its last tick.
    auto *poll = new QTimer(qApp);
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, act, deadline] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        const bool shown = box && box->isVisible();
        // Keeps polling every 10 ms until a visible QMessageBox is the active modal widget or the
        // 5 s deadline, counted from the call, has passed.
        if (!shown && !deadline.hasExpired())
            return;
        poll->deleteLater();
        poll->stop();
        if (shown)
            act(*box);
        else
            ADD_FAILURE() << "no message box came";
    });
    poll->start(10);
}

void pressKey(QWidget *window, Qt::Key key)
{
    // Without a focus widget the key goes to the window itself.
    QWidget *focused = window->focusWidget();
    QTest::keyClick(focused ? focused : window, key);
}

void typeText(QWidget *control, const QString &text)
{
    control->setFocus();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate with a unit after it is sent together with that unit as one event pair;
        // a lone high surrogate at the end is sent alone. For example, a string of size 3 holding
        // one letter and one character beyond U+FFFF gives two events.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const QString ch = text.mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
        QTest::sendKeyEvent(QTest::Press, control, Qt::Key_unknown, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, control, Qt::Key_unknown, ch, Qt::NoModifier);
    }
}

void pasteText(QWidget *control, const QString &text)
{
    control->setFocus();
    QTest::keySequence(control, QKeySequence::SelectAll);
    QApplication::clipboard()->setText(text);
    QTest::keySequence(control, QKeySequence::Paste);
}

} // namespace TestSupport
