// Text the settings file and the 8-bit FTP commands can not hold is refused where the user gives
// it (the login dialog's OK, the folder entry): nothing is stored or sent. Text they hold goes as
// typed. A server that announces UTF8 gets every command's text in UTF-8.
#include "FtpFixture.h"

#include <QFile>

#include "platform/SettingsStore.h"
#include "support/UserInput.h"

using namespace Qt::StringLiterals;

namespace {

// Three letters the code page has no byte for, each once.
const QString kHome = QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBC");
const QString kCafe = QString::fromUtf8("caf\xC3\xA9");
const QString kCafePage = kCafe + u".html"_s;
const QString kShop = QString::fromUtf8("/\xD0\xBC\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB7\xD0\xB8\xD0\xBD");

QByteArray settingsBytes()
{
    return TestSupport::TestEnvironment::readFile(Platform::settingsFile(u"Velquist"_s));
}

} // namespace

TEST_F(FtpTest, TheLoginRefusesWhatTheSettingsFileCanNotHoldAndStoresCafeExactly)
{
    Platform::saveSetting(u"Velquist"_s, u"FTP"_s, u"Host"_s, server.hostPort());
    const QByteArray before = settingsBytes();
    const struct {
        const char *field;
        QLineEdit *frmFTPLogin::*box;
        bool pasted;
        bool enterKey;   // Enter in the box instead of a click on OK
    } rows[] = {
        {"Host Name", &frmFTPLogin::txtHostName, false, false},
        {"User Name", &frmFTPLogin::txtUsername, true, true},
        {"Password", &frmFTPLogin::txtPassword, true, false},
        {"Remote Path", &frmFTPLogin::txtRemotePath, false, true},
    };
    for (const auto &row : rows) {
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto *login = qobject_cast<frmFTPLogin *>(QApplication::activeModalWidget());
            ASSERT_NE(login, nullptr);
            QLineEdit *box = login->*row.box;
            const QString text = u"/"_s + kHome;
            box->clear();
            if (row.pasted)
                TestSupport::pasteText(box, text);
            else
                TestSupport::typeText(box, text);
            ASSERT_EQ(box->text(), text);
            if (row.enterKey)
                QTest::keyClick(box, Qt::Key_Return);
            else
                clickLoginOk(login);
            stayedOpen = login->isVisible() && login->focusWidget() == box;
            clickLoginCancel(login);
        });
        TestSupport::clickOn(w->btnConnect);
        ASSERT_EQ(env.dialogs.shown().size(), 1) << row.field;
        // A password's characters are not spelled out.
        const bool secret = row.box == &frmFTPLogin::txtPassword;
        EXPECT_EQ(env.dialogs.prompts()[0].contains(kHome), !secret) << row.field;
        EXPECT_TRUE(env.dialogs.prompts()[0].contains(u"of the "_s + QLatin1String(row.field))) << row.field;
        EXPECT_TRUE(stayedOpen) << row.field;
        EXPECT_EQ(settingsBytes(), before) << row.field;
        EXPECT_TRUE(server.commands.isEmpty()) << row.field;
        EXPECT_EQ(w->btnConnect->text(), u"&Connect"_s);
    }

    // What the code page holds is sent and stored as typed, and shown again at the next login.
    server.password = kCafe;
    server.folders.insert(u"/"_s + kCafe);
    QTimer::singleShot(0, [&] {
        auto *login = qobject_cast<frmFTPLogin *>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        login->txtUsername->setText(server.user);
        login->txtPassword->clear();
        TestSupport::typeText(login->txtPassword, kCafe);
        login->txtRemotePath->clear();
        TestSupport::typeText(login->txtRemotePath, u"/"_s + kCafe);
        clickLoginOk(login);
    });
    TestSupport::clickOn(w->btnConnect);
    ASSERT_TRUE(waitListed(u"/"_s + kCafe));
    EXPECT_TRUE(server.commands.contains(u"PASS "_s + kCafe));
    EXPECT_TRUE(settingsBytes().contains("RemotePath=/caf\xE9\r\n"));
    TestSupport::clickOn(w->btnConnect);
    QString shownPath;
    QTimer::singleShot(0, [&] {
        auto *login = qobject_cast<frmFTPLogin *>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        shownPath = login->txtRemotePath->text();
        clickLoginCancel(login);
    });
    TestSupport::clickOn(w->btnConnect);
    EXPECT_EQ(shownPath, u"/"_s + kCafe);
}

TEST_F(FtpTest, AnOlderSettingsFileThatHoldsQuestionMarksStillLogsIn)
{
    server.folders.insert(u"/???"_s);
    TestSupport::TestEnvironment::writeFile(Platform::settingsFile(u"Velquist"_s),
                                            "[FTP]\r\nHost=" + server.hostPort().toLatin1() + "\r\nUsername=web\r\n"
                                            "Password=secret\r\nRemotePath=/???\r\n");
    QTimer::singleShot(0, [&] {
        auto *login = qobject_cast<frmFTPLogin *>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        clickLoginOk(login);
    });
    TestSupport::clickOn(w->btnConnect);
    EXPECT_TRUE(waitListed(u"/???"_s));
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(FtpTest, AFolderTheCommandsCanNotHoldIsRefusedWhereItIsEnteredAndNothingIsSent)
{
    server.folders.insert(u"/"_s + kCafe);
    loginAndList();
    const QString folder = u"/"_s + kHome;
    const struct {
        const char *route;
        std::function<void()> enter;
        QString input;   // the answer to the input box it asks
    } rows[] = {
        {"typed, Enter", [&] {
             w->txtRemotePath->clear();
             TestSupport::typeText(w->txtRemotePath, folder);
             QTest::keyClick(w->txtRemotePath, Qt::Key_Return);
         }, {}},
        {"pasted, Enter", [&] {
             TestSupport::pasteText(w->txtRemotePath, folder);
             QTest::keyClick(w->txtRemotePath, Qt::Key_Return);
         }, {}},
        {"typed, then Send File", [&] {
             selectLocal({{u"a.txt"_s, "a"}});
             TestSupport::pasteText(w->txtRemotePath, folder);
             TestSupport::clickOn(w->btnSendFile);
         }, {}},
        {"Change Dirs", [&] { TestSupport::clickOn(w->btnChangeDir); }, folder},
    };
    for (const auto &row : rows) {
        env.dialogs.clearLog();
        const int sent = int(server.commands.size());
        if (!row.input.isEmpty())
            env.dialogs.answerInput(row.input);
        env.dialogs.answerMessage(Platform::Ok);
        row.enter();
        Platform::waitUntil([] { return false; }, 50);
        EXPECT_EQ(server.commands.size(), sent) << row.route;
        ASSERT_FALSE(env.dialogs.prompts().isEmpty()) << row.route;
        EXPECT_TRUE(env.dialogs.prompts().constLast().contains(u"of the Remote Path: "_s + kHome)) << row.route;
        EXPECT_EQ(modFTP::state().remotePath, u"/"_s) << row.route;
        EXPECT_TRUE(server.stored.isEmpty()) << row.route;
    }
    TestSupport::pasteText(w->txtRemotePath, u"/"_s + kCafe);
    QTest::keyClick(w->txtRemotePath, Qt::Key_Return);
    EXPECT_TRUE(waitListed(u"/"_s + kCafe));
    EXPECT_TRUE(server.commands.contains(u"CWD /"_s + kCafe));
}

// The login "Cafe" with its accent, a local page of that name and, where UTF-8 is announced, a
// typed Cyrillic folder and a listed folder whose name is not UTF-8 (shown as the code page reads
// it, sent back as its own bytes). A server without UTF8 gets the code page as before, and a local
// name as its own bytes.
TEST_F(FtpTest, TextGoesInTheEncodingTheServerAnnounces)
{
    server.user = server.password = kCafe;
    const QString notUtf8 = u"/caf"_s + QChar(0xFFFD);   // how a UTF-8 server reads "/caf" E9
    server.folders += {kShop, notUtf8};
    const struct {
        const char *name;
        bool utf8;
        QByteArray feat;   // the FEAT reply where UTF-8 is not announced
    } rows[] = {
        {"UTF8 announced", true, {}},
        {"FEAT without UTF8", false, "211-Features:\r\n MDTM\r\n SIZE\r\n211 End\r\n"},
        {"FEAT unknown", false, "500 Unknown command\r\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.utf8 = row.utf8;
        server.replies.remove(u"FEAT"_s);
        if (!row.feat.isEmpty())
            server.replies.insert(u"FEAT"_s, row.feat);
        server.commandBytes.clear();
        server.stored.clear();
        server.listings.insert(u"/"_s, "-rw-r--r-- 1 o g 3 Dec 8 18:57 caf\xC3\xA9.html\r\n"
                                       "drwxr-xr-x 2 o g 4096 Dec 8 18:57 caf\xE9\r\n");
        loginAndList();
        const QByteArray login = row.utf8 ? kCafe.toUtf8() : QByteArray("caf\xE9");
        EXPECT_TRUE(server.commandBytes.contains("USER " + login));
        EXPECT_TRUE(server.commandBytes.contains("PASS " + login));
        EXPECT_EQ(server.commandBytes.contains("OPTS UTF8 ON"), row.utf8);
        const QString listedPage = row.utf8 ? kCafePage : QString::fromUtf8("caf\xC3\x83\xC2\xA9.html");
        QStringList listed{kCafe, listedPage, QString(QChar(0xA0))};
        listed.sort();
        EXPECT_EQ(remoteNames(), listed);
        selectLocal({{kCafePage, "<p>"}});
        ASSERT_TRUE(upload());
        EXPECT_TRUE(server.commandBytes.contains("STOR " + QFile::encodeName(kCafePage)));
        EXPECT_EQ(server.stored.keys(), QStringList{u'/' + listedPage});
        if (!row.utf8) {
            TestSupport::clickOn(w->btnConnect);
            continue;
        }
        TestSupport::typeText(w->txtRemotePath, kShop);
        QTest::keyClick(w->txtRemotePath, Qt::Key_Return);
        ASSERT_TRUE(waitListed(kShop));
        ASSERT_TRUE(upload());
        EXPECT_TRUE(server.stored.contains(kShop + u'/' + kCafePage));
        enterPath(u"/"_s);
        ASSERT_TRUE(waitListed(u"/"_s));
        QTreeWidgetItem *folderRow = nullptr;
        for (QTreeWidgetItem *listed : w->lsvRemote->rows())
            folderRow = listed->text(0) == kCafe ? listed : folderRow;
        ASSERT_NE(folderRow, nullptr);
        TestSupport::doubleClickRow(w->lsvRemote, folderRow);
        ASSERT_TRUE(within(kStepMs, [&] { return idle() && w->txtRemotePath->text() == u"/"_s + kCafe; }));
        const qsizetype into = server.commandBytes.indexOf("CWD /caf\xE9");
        ASSERT_GE(into, 0);
        EXPECT_EQ(server.commandBytes.mid(into + 1, 2), (QList<QByteArray>{"PASV", "LIST"}));
        ASSERT_TRUE(upload());
        EXPECT_TRUE(server.stored.contains(notUtf8 + u'/' + kCafePage));
        TestSupport::clickOn(w->btnConnect);
    }
}

// A server that announces UTF8 names its folder (PWD) "/магазин/caf" and the byte E9: each name
// of the path is read on its own, so the path box, the log and a box show "/магазин/café", and
// the folder goes back as its own bytes.
TEST_F(FtpTest, AFolderTheServerNamesIsReadNameByName)
{
    const QByteArray named = kShop.toUtf8() + "/caf\xE9";
    const QString shown = kShop + u'/' + kCafe;
    server.utf8 = true;
    server.home = kShop + u"/caf"_s + QChar(0xFFFD);   // how the server reads those bytes
    server.folders.insert(server.home);
    server.listings.insert(server.home, "drwxr-xr-x 2 o g 4096 Dec 8 18:57 sub\r\n");
    server.replies.insert(u"PWD"_s, "257 \"" + named + "\" is the current folder.\r\n");
    connectAs(server.hostPort(), server.user, server.password, QString());   // the login folder
    ASSERT_TRUE(waitIdleAfter(u"LIST"_s));
    EXPECT_EQ(w->txtRemotePath->text(), shown);
    EXPECT_NE(w->lsvRemote->rowByKey(kShop + u'/'), nullptr);   // the Up row
    EXPECT_TRUE(log().contains(u"257 \""_s + shown + u"\" is the current folder."_s));
    EXPECT_EQ(server.commands.filter(u"LIST"_s), QStringList{u"LIST"_s});

    env.dialogs.answerMessage(Platform::Ok);   // the server refuses sub
    QTreeWidgetItem *sub = nullptr;
    for (QTreeWidgetItem *row : w->lsvRemote->rows())
        sub = row->text(0) == u"sub"_s ? row : sub;
    ASSERT_NE(sub, nullptr);
    TestSupport::doubleClickRow(w->lsvRemote, sub);
    ASSERT_TRUE(within(kStepMs, [&] { return idle() && !env.dialogs.shown().isEmpty(); }));
    EXPECT_TRUE(server.commandBytes.contains("CWD " + named + "/sub"));
    EXPECT_EQ(env.dialogs.prompts(), QStringList{u"Folder change to "_s + shown + u"/sub failed ("_s + server.hostPort()
                                                 + u"): 550 No such folder"_s});
    EXPECT_EQ(w->txtRemotePath->text(), shown);
    selectLocal({{u"a.txt"_s, "a"}});
    ASSERT_TRUE(upload());
    EXPECT_EQ(server.stored.keys(), QStringList{server.home + u"/a.txt"_s});
}
