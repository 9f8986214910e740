// The preferences dialog: what it shows, the checks on OK, what it stores and what Cancel leaves.
#include "core/frmPreference.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "core/clsPreference.h"
#include "platform/AnsiCodec.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "support/UserInput.h"

namespace {

// The application name under which every test here reads and writes its settings; all keys below
// live in its "Preference" section.
const QString kApp = QStringLiteral("Velquist");

// SetUp loads the stored settings into myPreference before each test, so each dialog a test builds
// starts from those values; an ASSERT failure there stops the test before its body runs.
class PreferenceDialog : public TestSupport::VelquistTest {
protected:
    void SetUp() override { ASSERT_TRUE(myPreference().GetSettings()); }

    // Writes straight to the settings store, past myPreference, so the object only sees the value
    // once GetSettings runs again or the matching setter is called, as the tests using this helper
    // do.
    static void store(const QString &key, const QString &value)
    {
        ASSERT_TRUE(Platform::saveSetting(kApp, QStringLiteral("Preference"), key, value));
    }
    // Returns an empty optional when the key was never written, which lets a test tell "nothing
    // stored" apart from a stored empty string.
    static std::optional<QString> stored(const QString &key)
    {
        return Platform::findSetting(kApp, QStringLiteral("Preference"), key);
    }
    // Presses OK expecting the dialog to refuse with `message` (title "Preference").
    void expectRefusal(frmPreference &dialog, const QString &message, int tab)
    {
        // Clears the record of message boxes so that shown() counts only the box raised by this
        // press.
        env.dialogs.clearLog();
        // Queues one Ok answer for the single refusal box expected; the assertion below then
        // checks that exactly one box appeared.
        env.dialogs.answerMessage(Platform::Ok);
        // Button index 0 is OK; index 1 is Cancel, as the cancel test uses.
        dialog.Command1_Click(0);
        ASSERT_EQ(env.dialogs.shown().size(), 1);
        EXPECT_EQ(env.dialogs.shown()[0].prompt, message);
        EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Preference"));
        // On a refusal the dialog switches to the tab holding the bad field, so the expected tab
        // is checked along with the text.
        EXPECT_EQ(dialog.SSTab1->currentIndex(), tab);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    static void pressOk(frmPreference &dialog)
    {
        dialog.Command1_Click(0);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // setChecked alone does not run the click handler, so the handler is called directly; the
    // proxy box's enabled state follows from that handler.
    static void chooseProxy(frmPreference &dialog)
    {
        dialog.optProxy[2]->setChecked(true);
        dialog.optProxy_Click(2);
    }
};

// Both refusal messages are compared exactly, wording and spacing included, so any change to the
// dialog's text must be made here too.
const QString kTimeOutMessage = QStringLiteral("Time out setting must be between 1 to 200 seconds !");
const QString kConnectionsMessage =
    QStringLiteral("Invalid value for connection setting. The value for this setting must greater than 1 !");

} // namespace

// Each stored access type other than 2 is shown as option 1 (direct), and building the dialog
// rewrites the object's AccessType to 1; under direct access the proxy box is disabled while the
// port box stays enabled.
TEST_F(PreferenceDialog, ShowsTheSettingsAndTreatsEveryNonProxyAccessAsDirect)
{
    for (const char *stored : {"0", "1", "7"}) {
        myPreference().setAccessType(QString::fromLatin1(stored).toInt());
        myPreference().setProxy(QStringLiteral("p.example"));
        myPreference().setPort(8080);
        frmPreference dialog;
        EXPECT_TRUE(dialog.optProxy[1]->isChecked()) << stored;
        EXPECT_EQ(myPreference().AccessType(), 1) << stored;
        EXPECT_FALSE(dialog.txtProxy->isEnabled());
        EXPECT_TRUE(dialog.txtPort->isEnabled());
        EXPECT_EQ(dialog.txtProxy->text(), QStringLiteral("p.example"));
        EXPECT_EQ(dialog.txtPort->text(), QStringLiteral("8080"));
        EXPECT_EQ(dialog.txtTimeOut->text(), QStringLiteral("30"));
        EXPECT_EQ(dialog.txtConnections->text(), QStringLiteral("9"));
        EXPECT_EQ(dialog.SSTab1->currentIndex(), 0);
        // Filling the boxes while the dialog is built does not count as the user typing the
        // connection count.
        EXPECT_FALSE(dialog.m_intConnectionsEdited);
    }
    // Access type 2 is the only value that selects the proxy option and enables the proxy box.
    myPreference().setAccessType(2);
    frmPreference proxied;
    EXPECT_TRUE(proxied.optProxy[2]->isChecked());
    EXPECT_TRUE(proxied.txtProxy->isEnabled());
}

// The typed value is rounded before the range check: "0.5" rounds below 1 and is refused, "201" is
// above 200, while "abc", "" and "-3" give no usable number; "12abc" is accepted as 12 from its
// leading digits.
TEST_F(PreferenceDialog, TimeOutIsCheckedAfterRounding)
{
    frmPreference dialog;
    for (const char *text : {"0.5", "201", "abc", "", "-3"}) {
        dialog.txtTimeOut->setText(QString::fromLatin1(text));
        expectRefusal(dialog, kTimeOutMessage, 1);
    }
    // The five refusals left the setting at its loaded value of 30.
    EXPECT_EQ(myPreference().TimeOut(), 30);
    dialog.txtTimeOut->setText(QStringLiteral("12abc"));
    pressOk(dialog);
    EXPECT_EQ(myPreference().TimeOut(), 12);
    EXPECT_EQ(stored(QStringLiteral("TimeOut")), QStringLiteral("12"));

    // A fresh dialog shows that the upper bound of 200 is itself accepted.
    frmPreference again;
    again.txtTimeOut->setText(QStringLiteral("200"));
    pressOk(again);
    EXPECT_EQ(myPreference().TimeOut(), 200);
}

// The warning above 50 connections depends on the edited flag that txtConnections_KeyPress sets,
// not on the value alone: a loaded 60 passes without a question, a typed 70 asks one.
TEST_F(PreferenceDialog, ManyConnectionsAreQuestionedOnlyWhenTyped)
{
    myPreference().setConnections(60);
    frmPreference loaded;
    pressOk(loaded);   // no question: the value was not typed in this showing
    EXPECT_EQ(myPreference().Connections(), 60);

    frmPreference typed;
    typed.txtConnections->setText(QStringLiteral("70"));
    typed.txtConnections_KeyPress();
    // Answering No refuses the value, leaves the dialog open on tab 1 and keeps the old 60; the
    // same dialog then takes OK once Yes is answered.
    env.dialogs.answerMessage(Platform::No);
    typed.Command1_Click(0);
    EXPECT_TRUE(env.dialogs.wasShown(QStringLiteral("Note: You have tried to setup more than 50 connections, please")));
    EXPECT_NE(typed.result(), QDialog::Accepted);
    EXPECT_EQ(typed.SSTab1->currentIndex(), 1);
    EXPECT_EQ(myPreference().Connections(), 60);
    env.dialogs.answerMessage(Platform::Yes);
    pressOk(typed);
    EXPECT_EQ(myPreference().Connections(), 70);
}

// "0" is below the lower bound, "x" gives no number and "40000" is too large; each one is refused
// on tab 1 and the stored 9 stays.
TEST_F(PreferenceDialog, ConnectionsBelowOneOrBeyondTheSettingAreRefused)
{
    frmPreference dialog;
    for (const char *text : {"0", "x", "40000"}) {
        dialog.txtConnections->setText(QString::fromLatin1(text));
        expectRefusal(dialog, kConnectionsMessage, 1);
    }
    EXPECT_EQ(myPreference().Connections(), 9);
}

TEST_F(PreferenceDialog, ProxyAddressLosesOnlyALowerCaseScheme)
{
    const struct { const char *typed, *kept; } cases[] = {
        {"http://p.example", "p.example"},
        {"HTTP://p", "HTTP://p"},
        {"x/http://y", "//y"},
        {"proxy.example", "proxy.example"},
    };
    for (const auto &c : cases) {
        frmPreference dialog;
        chooseProxy(dialog);
        dialog.txtProxy->setText(QString::fromLatin1(c.typed));
        dialog.txtPort->setText(QStringLiteral("3128"));
        pressOk(dialog);
        EXPECT_EQ(myPreference().Proxy(), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(stored(QStringLiteral("Proxy")), QString::fromLatin1(c.kept));
        EXPECT_EQ(stored(QStringLiteral("Port")), QStringLiteral("3128"));
        EXPECT_EQ(myPreference().AccessType(), 2);
    }
}

// A refused OK stores nothing: the earlier proxy stays both in memory and in the store, and the
// access type stays direct even though the proxy option was chosen in the dialog.
TEST_F(PreferenceDialog, ProxyWithoutAddressOrUsablePortStoresNothing)
{
    store(QStringLiteral("Proxy"), QStringLiteral("old.example"));
    myPreference().setProxy(QStringLiteral("old.example"));
    frmPreference dialog;
    chooseProxy(dialog);
    dialog.txtProxy->clear();
    expectRefusal(dialog, QStringLiteral("Invalid Proxy Server address."), 0);
    // The missing-address box carries the Critical style, tested as a bit within the style flags.
    EXPECT_EQ(env.dialogs.shown()[0].style & Platform::Critical, Platform::Critical);

    dialog.txtProxy->setText(QStringLiteral("new.example"));
    // An empty port, zero and a value above the highest port number are each refused on tab 0.
    for (const char *port : {"", "0", "70000"}) {
        dialog.txtPort->setText(QString::fromLatin1(port));
        expectRefusal(dialog, QStringLiteral("Invalid Proxy Port Number."), 0);
    }
    EXPECT_EQ(myPreference().Proxy(), QStringLiteral("old.example"));
    EXPECT_EQ(stored(QStringLiteral("Proxy")), QStringLiteral("old.example"));
    EXPECT_EQ(myPreference().AccessType(), 1);
}

// Under direct access, OK keeps the earlier proxy and port whatever is typed into their boxes,
// including a port typed into the box that stays enabled.
TEST_F(PreferenceDialog, DirectConnectionKeepsProxyAndPort)
{
    myPreference().setAccessType(2);
    myPreference().setProxy(QStringLiteral("p.example"));
    myPreference().setPort(8080);
    frmPreference dialog;
    dialog.optProxy[1]->setChecked(true);
    dialog.optProxy_Click(1);
    EXPECT_FALSE(dialog.txtProxy->isEnabled());
    EXPECT_TRUE(dialog.txtPort->isEnabled());
    dialog.txtProxy->setText(QStringLiteral("typed.example"));
    dialog.txtPort->setText(QStringLiteral("1"));
    pressOk(dialog);
    EXPECT_EQ(myPreference().AccessType(), 1);
    EXPECT_EQ(myPreference().Proxy(), QStringLiteral("p.example"));
    EXPECT_EQ(myPreference().Port(), 8080);
}

// Cancel (index 1) writes nothing: the proxy choice and the typed time-out are dropped, and no
// AccessType key is ever created.
TEST_F(PreferenceDialog, CancelLeavesEverySettingAsItWas)
{
    frmPreference dialog;
    chooseProxy(dialog);
    dialog.txtProxy->setText(QStringLiteral("p.example"));
    dialog.txtTimeOut->setText(QStringLiteral("99"));
    dialog.Command1_Click(1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(myPreference().AccessType(), 1);
    EXPECT_EQ(myPreference().Proxy(), QString());
    EXPECT_EQ(myPreference().TimeOut(), 30);
    EXPECT_FALSE(stored(QStringLiteral("AccessType")).has_value());
}

// The dialog must be shown for the key event to reach the box; Return there acts as OK and stores
// the typed time-out.
TEST_F(PreferenceDialog, EnterInABoxIsOk)
{
    frmPreference dialog;
    dialog.show();
    dialog.txtTimeOut->setText(QStringLiteral("45"));
    QTest::keyClick(dialog.txtTimeOut, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(myPreference().TimeOut(), 45);
}

TEST_F(PreferenceDialog, OkStoresProfileLoginAndOptions)
{
    frmPreference dialog;
    dialog.txtUsername->setText(QStringLiteral("ann"));
    dialog.txtPassword->clear();
    dialog.txtYourName->setText(QStringLiteral("Ann"));
    dialog.txtEmail->setText(QStringLiteral("ann@example.com"));
    dialog.txtCompany->setText(QStringLiteral("Example Ltd"));
    dialog.txtSMTPServer->setText(QStringLiteral("mail.example.com"));
    dialog.txtSiteUrl->setText(QStringLiteral("http://www.example.com"));
    dialog.txtLogoURL->setText(QStringLiteral("www.example.com/logo.gif"));
    dialog.optLogoPosition[1]->setChecked(true);
    dialog.chkBlockConfirmEmail->setChecked(true);
    dialog.chkDontClearFields->setChecked(true);
    dialog.chkPromptConnection->setChecked(false);
    pressOk(dialog);
    const clsPreference &pref = myPreference();
    EXPECT_EQ(pref.HTTPUserName(), QStringLiteral("ann"));
    EXPECT_EQ(pref.HTTPLogin(), QString());
    EXPECT_EQ(pref.SiteURL(), QStringLiteral("www.example.com"));
    EXPECT_EQ(pref.LogoURL(), QStringLiteral("www.example.com/logo.gif"));
    EXPECT_EQ(pref.LogoPosition(), 1);
    EXPECT_EQ(pref.BlockSpam(), 1);
    EXPECT_EQ(pref.DontClearFields(), 1);
    EXPECT_EQ(pref.PromptConnection(), 0);
    EXPECT_EQ(stored(QStringLiteral("Auth_Username")), QStringLiteral("ann"));
    EXPECT_EQ(stored(QStringLiteral("SMTP Server")), QStringLiteral("mail.example.com"));
    EXPECT_EQ(stored(QStringLiteral("DontClearFields")), QStringLiteral("1"));

    // A second dialog shows what the first stored, and with a password typed the login is the
    // Base64 of the stored username, a colon and that password.
    frmPreference withPassword;
    EXPECT_TRUE(withPassword.chkDontClearFields->isChecked());
    EXPECT_TRUE(withPassword.optLogoPosition[1]->isChecked());
    withPassword.txtPassword->setText(QStringLiteral("pw"));
    pressOk(withPassword);
    EXPECT_EQ(myPreference().HTTPLogin(), QStringLiteral("YW5uOnB3"));   // "ann:pw"
}

TEST_F(PreferenceDialog, AllowedServersAreListedBesideTheLoginAndRemoveTakesThemBack)
{
    // The earlier single-host key is written alongside the space-separated list key; the list
    // shown comes from the list key alone.
    store(QStringLiteral("AuthenticationHost"), QStringLiteral("a.example:80"));   // the earlier version's key
    store(QStringLiteral("AuthenticationHosts"), QStringLiteral("a.example:80 b.example:8080 127.0.0.1:81"));
    ASSERT_TRUE(myPreference().GetSettings());
    const auto listed = [](const frmPreference &dialog) {
        QStringList hosts;
        for (int row = 0; row < dialog.lstAuthenticationHosts->count(); ++row)
            hosts << dialog.lstAuthenticationHosts->item(row)->text();
        return hosts;
    };
    // Removes the server in the given row with the mouse, as a user does.
    const auto removeRow = [](frmPreference &dialog, int row) {
        TestSupport::clickRow(dialog.lstAuthenticationHosts, dialog.lstAuthenticationHosts->item(row));
        EXPECT_TRUE(dialog.cmdRemoveHost->isEnabled());
        TestSupport::clickOn(dialog.cmdRemoveHost);
    };
    const QStringList all = {QStringLiteral("a.example:80"), QStringLiteral("b.example:8080"), QStringLiteral("127.0.0.1:81")};

    frmPreference cancelled;
    ASSERT_TRUE(TestSupport::showWindow(&cancelled));
    TestSupport::clickTab(cancelled.SSTab1, 1);
    EXPECT_EQ(listed(cancelled), all);
    // Remove stays disabled until a row is selected with the mouse.
    EXPECT_FALSE(cancelled.cmdRemoveHost->isEnabled());
    removeRow(cancelled, 1);
    EXPECT_EQ(listed(cancelled), QStringList({all[0], all[2]}));
    // Cancelling after a removal leaves the loaded list of three servers unchanged.
    TestSupport::clickOn(cancelled.Command1[1]);
    EXPECT_EQ(myPreference().AuthenticationHosts(), all);

    frmPreference dialog;
    ASSERT_TRUE(TestSupport::showWindow(&dialog));
    TestSupport::clickTab(dialog.SSTab1, 1);
    // Removing row 0 three times empties the list, and the Remove button turns disabled again once
    // no row is left.
    for (int i = 0; i < 3; ++i)
        removeRow(dialog, 0);
    EXPECT_TRUE(listed(dialog).isEmpty());
    EXPECT_FALSE(dialog.cmdRemoveHost->isEnabled());
    TestSupport::clickOn(dialog.Command1[0]);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(myPreference().AuthenticationHosts().isEmpty());
    // An emptied list is stored as an empty string rather than a missing key, which is what keeps
    // the earlier key from filling it again at the next load.
    EXPECT_EQ(stored(QStringLiteral("AuthenticationHosts")), QString());

    // A restart keeps the list empty: the earlier version's key does not come back.
    ASSERT_TRUE(myPreference().GetSettings());
    EXPECT_TRUE(myPreference().AuthenticationHosts().isEmpty());
    frmPreference reopened;
    EXPECT_TRUE(listed(reopened).isEmpty());
}

// Text the settings file can not hold is refused at OK with the box naming the field, typed or
// pasted, and nothing is stored; text it holds ("Café") is stored and shown again exactly.
TEST_F(PreferenceDialog, OkRefusesTextTheSettingsFileCanNotHoldAndStoresCafeExactly)
{
    // The test's non-Latin sample: every refusal expected below rests on the settings file being
    // unable to hold it.
    const QString russian = QString::fromUtf8("\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x82\xD0\xB5\xD0\xBB\xD1\x8C");
    store(QStringLiteral("Auth_Username"), QStringLiteral("ann"));
    ASSERT_TRUE(myPreference().GetSettings());
    // A byte snapshot of the settings file, compared after each refusal to show that nothing was
    // written.
    const QByteArray before = TestSupport::TestEnvironment::readFile(Platform::settingsFile(kApp));
    const struct {
        // A pointer to member picks the box for each row, so one loop drives every field; tab is
        // where the box lives, and paste switches the entry from typing to Ctrl+V.
        QLineEdit *frmPreference::*box;
        const char *field;
        int tab;
        bool paste;
    } rows[] = {
        {&frmPreference::txtProxy, "Proxy Server", 0, false},   {&frmPreference::txtSMTPServer, "SMTP Mail Server", 0, true},
        {&frmPreference::txtUsername, "Username", 1, false},    {&frmPreference::txtPassword, "Password", 1, true},
        {&frmPreference::txtYourName, "Your Name", 2, false},   {&frmPreference::txtEmail, "Email", 2, true},
        {&frmPreference::txtCompany, "Company Name", 2, false}, {&frmPreference::txtSiteUrl, "Website URL", 2, false},
        {&frmPreference::txtLogoURL, "Logo URL", 2, true},
    };
    for (const auto &row : rows) {
        frmPreference dialog;
        ASSERT_TRUE(TestSupport::showWindow(&dialog));
        chooseProxy(dialog);   // the proxy box takes text only then
        dialog.txtProxy->setText(QStringLiteral("proxy.example"));
        TestSupport::clickTab(dialog.SSTab1, row.tab);
        QLineEdit *box = dialog.*row.box;
        TestSupport::clickOn(box);
        box->selectAll();
        if (row.paste) {
            QApplication::clipboard()->setText(russian);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            TestSupport::typeText(box, russian);
        }
        // Moving to another tab before OK shows that the refusal brings its field's tab back, not
        // just that it stayed there.
        TestSupport::clickTab(dialog.SSTab1, 3);
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        TestSupport::clickOn(dialog.Command1[0]);
        ASSERT_EQ(env.dialogs.shown().size(), 1) << row.field;
        // A password's characters are not spelled out.
        const auto unheld = box == dialog.txtPassword ? Platform::unheldSecretProblem : Platform::unheldProblem;
        EXPECT_EQ(env.dialogs.shown()[0].prompt,
                  *unheld(QStringLiteral("The settings file"), QString::fromLatin1(row.field), russian));
        // The prompt quotes the offending text except for the password, so its first character
        // appears in every prompt but that one.
        EXPECT_EQ(env.dialogs.shown()[0].prompt.contains(russian.left(1)), box != dialog.txtPassword) << row.field;
        EXPECT_EQ(dialog.SSTab1->currentIndex(), row.tab) << row.field;
        // Focus goes back to the refused box, ready for the user to correct it.
        EXPECT_EQ(dialog.focusWidget(), box) << row.field;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << row.field;
        EXPECT_EQ(TestSupport::TestEnvironment::readFile(Platform::settingsFile(kApp)), before) << row.field;
    }
    EXPECT_EQ(myPreference().HTTPUserName(), QStringLiteral("ann"));

    frmPreference dialog;
    ASSERT_TRUE(TestSupport::showWindow(&dialog));
    TestSupport::clickTab(dialog.SSTab1, 1);
    TestSupport::clickOn(dialog.txtUsername);
    dialog.txtUsername->selectAll();
    TestSupport::typeText(dialog.txtUsername, QStringLiteral("Caf\u00E9"));
    TestSupport::clickOn(dialog.Command1[0]);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The file holds "é" as the single byte E9, not as UTF-8, and a reload shows the same text in
    // a new dialog.
    EXPECT_TRUE(TestSupport::TestEnvironment::readFile(Platform::settingsFile(kApp)).contains("Auth_Username=Caf\xE9\r\n"));
    ASSERT_TRUE(myPreference().GetSettings());
    EXPECT_EQ(frmPreference().txtUsername->text(), QStringLiteral("Caf\u00E9"));
}
