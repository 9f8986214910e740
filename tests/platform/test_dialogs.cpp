/*
 * Tests Platform's dialog wrappers in two ways. ScriptedDialogs answers boxes from a queue in
 * order, logs each one, and fails the test on a box with no matching answer. With the hook
 * uninstalled, the real Qt dialogs are driven by a zero-delay timer or whenMessageBoxShows, which
 * read the open dialog and answer or reject it. Other tests cover the default and escape answers
 * of each style, dialogs outliving the window they stand over, and turning Windows filter strings
 * into Qt name filters.
 */
#include "platform/Dialogs.h"

#include "support/TestEnvironment.h"
#include "support/UserInput.h"

#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QPushButton>
#include <QTimer>

using namespace Platform;
using namespace Qt::StringLiterals;

using DialogsTest = TestSupport::VelquistTest;

namespace {

// Shows a message box with nothing queued, under a hook of its own.
void showUnexpectedBox()
{
    // A hook of its own, kept apart from any fixture, because EXPECT_NONFATAL_FAILURE takes a
    // statement that cannot refer to the caller's locals.
    TestSupport::ScriptedDialogs dialogs;
    dialogs.install();
    const int answer = msgBox(QStringLiteral("Surprise"), YesNo | Question, QStringLiteral("T"));
    dialogs.uninstall();
    // With nothing queued the box is answered No and returns at once instead of waiting for a
    // user.
    EXPECT_EQ(answer, No);
}

} // namespace

TEST(DialogHook, AnUnexpectedBoxFailsTheTestInsteadOfWaiting)
{
    EXPECT_NONFATAL_FAILURE(showUnexpectedBox(), "unexpected message box: \"Surprise\"");
}

// Every style the program shows, on the real box: Enter presses the style's default button, Esc
// answers No or Cancel where the box has one.
TEST_F(DialogsTest, TheRealBoxAnswersEnterAndEscAsItsStyleSays)
{
    // Without the hook, msgBox shows a real QMessageBox.
    env.dialogs.uninstall();
    const struct {
        int style;
        QStringList buttons;
        int enter;
        int esc;
        QMessageBox::Icon icon;
    } cases[] = {
        {OkOnly, {u"OK"_s}, Ok, Ok, QMessageBox::NoIcon},
        {Critical, {u"OK"_s}, Ok, Ok, QMessageBox::Critical},
        {Exclamation, {u"OK"_s}, Ok, Ok, QMessageBox::Warning},
        {Information, {u"OK"_s}, Ok, Ok, QMessageBox::Information},
        {YesNo | Information, {u"Yes"_s, u"No"_s}, Yes, No, QMessageBox::Information},
        {YesNo | Question, {u"Yes"_s, u"No"_s}, Yes, No, QMessageBox::Question},
        {YesNo | Question | DefaultButton2, {u"Yes"_s, u"No"_s}, No, No, QMessageBox::Question},
        {YesNo | Exclamation | DefaultButton2, {u"Yes"_s, u"No"_s}, No, No, QMessageBox::Warning},
    };
    for (const auto &c : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // Names the style and key in any failure, since each style is tried twice.
            SCOPED_TRACE(std::to_string(c.style) + (key == Qt::Key_Return ? " Enter" : " Esc"));
            QStringList buttons;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            // Runs when the box shows. It records the buttons without their & and the icon, then
            // presses the key.
            TestSupport::whenMessageBoxShows([&](QMessageBox &box) {
                for (QAbstractButton *button : box.buttons())
                    buttons << button->text().remove(u'&');
                icon = box.icon();
                TestSupport::pressKey(&box, key);
            });
            EXPECT_EQ(msgBox(u"Go on?"_s, c.style, u"T"_s), key == Qt::Key_Return ? c.enter : c.esc);
            EXPECT_EQ(buttons, c.buttons);
            EXPECT_EQ(icon, c.icon);
        }
        // The pure answer functions must agree with what the real box returned. For YesNo |
        // Question | DefaultButton2, Enter gives No.
        EXPECT_EQ(defaultAnswer(c.style), c.enter);
        EXPECT_EQ(escapeAnswer(c.style), c.esc);
    }
}

// The box stands over the active window without belonging to it: that window deleted while the
// box is open leaves the box to be answered.
TEST_F(DialogsTest, TheRealBoxOutlivesTheWindowItStandsOver)
{
    env.dialogs.uninstall();
    QPointer<QWidget> window = new QWidget;
    ASSERT_TRUE(TestSupport::showWindow(window));
    bool over = false;
    TestSupport::whenMessageBoxShows([&](QMessageBox &box) {
        // The box's window is transient for the test window, so it stands over it without being
        // its child.
        over = box.windowHandle() && box.windowHandle()->transientParent() == window->windowHandle();
        // The window is deleted while the box is open. The box must still take the key press.
        delete window;
        TestSupport::pressKey(&box, Qt::Key_Return);
    });
    EXPECT_EQ(msgBox(u"Go on?"_s, YesNo | Question, u"T"_s), Yes);
    EXPECT_TRUE(over);
    EXPECT_TRUE(window.isNull());
}

// The file, folder and input dialogs outlive a window that goes while they are open.
TEST_F(DialogsTest, TheRealDialogsOutliveTheWindowTheyStandOver)
{
    env.dialogs.uninstall();
    const std::function<QString(QWidget *)> opens[] = {
        [](QWidget *window) {
            int index = 1;
            return fileDialog(false, u"All Files(*.*)|*.*|"_s, QString(), index, u"Open"_s, window);
        },
        [](QWidget *window) { return folderDialog(u"Pick"_s, QString(), window); },
        [](QWidget *) { return inputBox(u"Name"_s, u"Ask"_s, u"typed"_s); },
    };
    for (const auto &open : opens) {
        QPointer<QWidget> window = new QWidget;
        ASSERT_TRUE(TestSupport::showWindow(window));
        window->activateWindow();
        // A zero-delay timer fires inside the dialog's modal loop, when the dialog is the active
        // modal widget.
        QTimer::singleShot(0, qApp, [&window] {
            const QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            delete window;   // an input box owned by its window goes with it, as cancelled
            // Deleting the window can take the dialog with it, hence the QPointer check before
            // rejecting.
            if (dialog)
                dialog->reject();
        });
        EXPECT_TRUE(open(window).isEmpty());
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(DialogsTest, QueuedAnswersAreUsedInOrderAndLogged)
{
    // Answers are queued in the order the boxes will come.
    env.dialogs.answerMessage(Yes);
    env.dialogs.answerInput(QStringLiteral("typed"));
    EXPECT_EQ(msgBox(QStringLiteral("Sure?"), YesNo | Question), Yes);
    EXPECT_EQ(inputBox(QStringLiteral("Name"), QStringLiteral("Ask"), QStringLiteral("def")), QStringLiteral("typed"));
    ASSERT_EQ(env.dialogs.shown().size(), 2);
    // A box given no title is logged with "Velquist".
    EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Velquist"));
    EXPECT_EQ(env.dialogs.shown()[0].style, YesNo | Question);
    EXPECT_EQ(env.dialogs.shown()[1].defaultText, QStringLiteral("def"));
    EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
}

TEST_F(DialogsTest, AnAnswerOfTheWrongKindIsNotConsumed)
{
    env.dialogs.answerInput(QStringLiteral("x"));
    // The message box finds only an input answer at the head of the queue. It fails the test and
    // leaves that answer for the input box below.
    EXPECT_NONFATAL_FAILURE(msgBox(QStringLiteral("Box")), "unexpected message box");
    EXPECT_EQ(env.dialogs.pendingAnswers(), 1);
    EXPECT_EQ(inputBox(QStringLiteral("p")), QStringLiteral("x"));
}

TEST_F(DialogsTest, FileDialogCancelLeavesTheFilterIndex)
{
    int index = 2;
    env.dialogs.answerFile(QString(), 1);
    // A cancel, given as an empty file name, leaves the caller's index at 2 even though the queued
    // answer carries 1.
    EXPECT_TRUE(fileDialog(true, QStringLiteral("A|*.a|B|*.b|"), QStringLiteral("x"), index).isEmpty());
    EXPECT_EQ(index, 2);
    env.dialogs.answerFile(QStringLiteral("/tmp/y.b"), 2);
    index = 1;
    EXPECT_EQ(fileDialog(true, QStringLiteral("A|*.a|B|*.b|"), QStringLiteral("x"), index), QStringLiteral("/tmp/y.b"));
    // save=true is logged as a SaveFile dialog, and the chosen type's index is written back.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(env.dialogs.shown().last().kind, DialogKind::SaveFile);
}

TEST(DialogFilters, WindowsFiltersBecomeQtNameFilters)
{
    // Each description and pattern pair becomes "description (patterns)", with "*.*" becoming "*".
    // A trailing "|" adds no empty filter.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text files (*.txt)|*.txt|All Files (*.*)|*.*|")),
              (QStringList{QStringLiteral("Text files (*.txt) (*.txt)"), QStringLiteral("All Files (*.*) (*)")}));
    // Patterns separated by ";" become space-separated inside one filter.
    EXPECT_EQ(qtNameFilters(QStringLiteral("HTML|*.htm;*.html")), QStringList{QStringLiteral("HTML (*.htm *.html)")});
    EXPECT_TRUE(qtNameFilters(QString()).isEmpty());
}

TEST_F(DialogsTest, TheRealFileDialogShowsEachTypeOnceAndStartsInTheProgramFolder)
{
    env.dialogs.uninstall();
    const QString projects = env.programFolder() + QStringLiteral("Projects/");
    ASSERT_TRUE(QDir().mkpath(projects));
    const QString filter = QStringLiteral("Website Files (*.vqs)|*.vqs|Text Files(*.txt)|*.txt|All Files(*.*)|*.*|");
    // With no default name the dialog starts in the program folder. A default file opens its
    // folder with the name filled in. A default ending in "/" opens that folder with an empty
    // name.
    const struct { bool save; QString defaultName; QString folder; QString name; } cases[] = {
        {false, QString(), env.programFolder(), QString()},
        {true, QString(), env.programFolder(), QString()},
        {true, projects + QStringLiteral("Shop.vqs"), projects, QStringLiteral("Shop.vqs")},
        {false, projects, projects, QString()},
    };
    for (const auto &c : cases) {
        QStringList types;
        QString folder;
        QString name;
        // Reads the open dialog, then cancels it.
        QTimer::singleShot(0, qApp, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto *typeBox = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; typeBox && i < typeBox->count(); ++i)
                types << typeBox->itemText(i);
            folder = dialog->directory().absolutePath() + QLatin1Char('/');
            if (auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name = nameBox->text();
            dialog->reject();
        });
        int index = 1;
        EXPECT_TRUE(fileDialog(c.save, filter, c.defaultName, index).isEmpty());
        // Each type is shown once, as its description alone, although the description already
        // names its pattern.
        EXPECT_EQ(types.join(QStringLiteral(" | ")),
                  QStringLiteral("Website Files (*.vqs) | Text Files(*.txt) | All Files(*.*)"));
        EXPECT_EQ(folder, c.folder) << c.defaultName.toStdString();
        EXPECT_EQ(name, c.name) << c.defaultName.toStdString();
    }
}

TEST_F(DialogsTest, TheRealSaveDialogReportsTheChosenType)
{
    env.dialogs.uninstall();
    // {type shown first, type chosen (0: the one shown)}
    for (const auto &[first, chosen] : {std::pair{1, 2}, std::pair{2, 0}, std::pair{3, 1}}) {
        QTimer::singleShot(0, qApp, [chosen] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto *typeBox = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_TRUE(typeBox);
            if (chosen > 0)
                typeBox->setCurrentIndex(chosen - 1);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("notes"));
            // Accepts directly, as the Save button does, without clicking it.
            QMetaObject::invokeMethod(dialog, "accept");   // as the Save button does
        });
        int index = first;
        const QString file =
            fileDialog(true, QStringLiteral("Site (*.vqs)|*.vqs|Text|*.txt|All Files(*.*)|*.*|"), QString(), index);
        // A bare name is taken in the program folder, and no extension is added.
        EXPECT_EQ(file, env.programFolder() + QStringLiteral("notes")) << first;
        // The index reports the picked type, or the first one when none was picked.
        EXPECT_EQ(index, chosen > 0 ? chosen : first) << first;
    }
}
