// The FTP window against the in-process server: login, replies, listing, folders and uploads,
// and the faults a server or the user can bring in.
#include "FtpFixture.h"

#include <QMessageBox>

#include <QLocale>

#include "platform/SettingsStore.h"
#include "support/FailingWrites.h"

using namespace Qt::StringLiterals;

namespace {

// The rows ListingShowsFoldersFilesAndExactNames expects show what each line here becomes. The
// "total" line, the empty line and the link line give no row. Lines ending in a bare LF are read
// like those ending in CR LF. Index.htm and index.htm stay two rows, and the name with a blank
// keeps it.
const QByteArray kListing =
    "total 24\r\n"
    "drwxr-xr-x    2 65534    65534        4096 Dec 08 18:57 images\r\n"
    "drwxrwxrwt   2 root root 4096 Dec 09 00:19 pub\n"
    "drwxrwxrwx   2 root root 4096 Dec 09 00:19 open\r\n"
    "-rw-r--r-- 1 o g 1234 Feb 3 2003 index.htm\r\n"
    "-rw-r--r-- 1 o g 99 Feb 3 2003 Index.htm\n"
    "\r\n"
    "-rw-r--r-- 1 o g 99 Feb 3 2003 name with blank.txt\r\n"
    "lrwxrwxrwx 1 o g 7 Dec  8 18:57 bin -> usr/bin\r\n";

} // namespace

// Each case starts from a disconnected window and must leave it disconnected, so that the next
// case's connectAs meets the same state.
TEST_F(FtpTest, LoginGoodBadMultiLineRefusedAndSilent)
{
    struct Case {
        const char *name;
        QByteArray greeting;   // empty: the server never greets nor answers
        // Empty keeps the server's usual reply to PASS, because the entry is removed at the start
        // of each case.
        QByteArray passReply;
        const char *password;
        const char *failure;   // the reason named in the log and the box; none when logged in
    } cases[] = {
        {"plain", "220 ready\r\n", {}, "secret", nullptr},
        {"multi-line greeting", "220-Welcome\r\n220-to the server\r\n220 ready\r\n", {}, "secret", nullptr},
        {"230-", "220 ready\r\n", "230-Welcome\r\n230-Rules apply\r\n230 Logged in\r\n", "secret", nullptr},
        {"wrong password", "220 ready\r\n", {}, "wrong", "530 Login incorrect"},
        {"never greets", {}, {}, "secret", "no login within 2 s"},
    };
    // Every case shares one server, so each field a case may change is reset before it runs.
    for (const Case &c : cases) {
        // Cleared so that the first two commands checked below belong to this case's connection.
        server.commands.clear();
        server.greeting = c.greeting;
        server.silentVerbs.clear();
        // No greeting and a silent USER: the server says nothing at all. The client then fails on
        // its own login limit, which the "no login within 2 s" reason names.
        if (c.greeting.isEmpty())
            server.silentVerbs.insert(u"USER"_s);
        server.replies.remove(u"PASS"_s);
        if (!c.passReply.isEmpty())
            server.replies.insert(u"PASS"_s, c.passReply);
        // Only the boxes of this case stay in the log, so prompts() at the end must hold exactly
        // the one failure.
        env.dialogs.clearLog();
        // A failed login shows one box, and it needs its Ok answered ahead of time.
        if (c.failure)
            env.dialogs.answerMessage(Platform::Ok);
        // While the login is under way the log says so and Send File cannot be clicked.
        bool sendFileWhileConnecting = true;
        QStringList logWhileConnecting;
        // Only the silent server keeps the login waiting long enough for a look from inside the
        // wait. The 200 ms timer fires during connectAs, well before the login limit.
        if (c.greeting.isEmpty()) {
            QTimer::singleShot(200, w.data(), [&] {
                sendFileWhileConnecting = w->btnSendFile->isEnabled();
                logWhileConnecting = log();
            });
        }
        // Returns only once the login has succeeded or failed, so every check below sees the
        // outcome.
        connectAs(server.hostPort(), server.user, QString::fromLatin1(c.password));
        if (c.greeting.isEmpty()) {
            EXPECT_FALSE(sendFileWhileConnecting) << c.name;
            EXPECT_EQ(logWhileConnecting, QStringList{u"Connecting to "_s + server.hostPort()}) << c.name;
        }
        // A case with a failure text must end disconnected, and a case without one must end
        // connected.
        EXPECT_EQ(modFTP::state().ftpConnected, !c.failure) << c.name;
        EXPECT_EQ(w->btnConnect->text(), c.failure ? u"&Connect"_s : u"D&isconnect"_s) << c.name;
        // FEAT after the greeting, then USER once per connection.
        const QStringList login = c.greeting.isEmpty() ? QStringList() : QStringList{u"FEAT"_s, u"USER web"_s};
        // Without a greeting the client sends nothing, not even FEAT, so the expected list is
        // empty. With one, FEAT comes first and USER second.
        EXPECT_EQ(server.commands.mid(0, 2), login) << c.name;
        EXPECT_EQ(server.commands.count(u"USER web"_s), c.greeting.isEmpty() ? 0 : 1) << c.name;
        if (!c.failure) {
            // A good login goes on to a listing. The test waits until that listing is done before
            // checking Send File.
            EXPECT_TRUE(waitIdleAfter(u"LIST"_s)) << c.name;
            EXPECT_TRUE(w->btnSendFile->isEnabled()) << c.name;
            // Disconnect sends QUIT. The log must read "Disconnect !" just before the server's
            // "221 Goodbye", with nothing in between.
            TestSupport::clickOn(w->btnConnect);   // QUIT
            EXPECT_TRUE(log().contains(u"Disconnect !"_s)) << c.name;
            EXPECT_EQ(log().indexOf(u"Disconnect !"_s) + 1, log().indexOf(u"221 Goodbye"_s)) << c.name;
        } else {
            // The failure text has one shape for every reason: "Login failed (host:port): reason".
            // It must be both the last log line and the only box.
            const QString failure = u"Login failed ("_s + server.hostPort() + u"): "_s + QString::fromLatin1(c.failure);
            EXPECT_EQ(log().value(log().size() - 1), failure) << c.name;
            EXPECT_EQ(env.dialogs.prompts(), QStringList{failure}) << c.name;
            // Answered ahead of the Refresh that follows, which refuses because no connection is
            // open.
            env.dialogs.answerMessage(Platform::Ok);
            TestSupport::clickOn(w->btnList);   // refuses: not connected
            EXPECT_TRUE(env.dialogs.wasShown(u"FTP Connection seems closed"_s)) << c.name;
        }
        // Not connected: no folder shown, nothing to send to.
        EXPECT_EQ(w->btnConnect->text(), u"&Connect"_s) << c.name;
        // Success and failure both end here disconnected. After a successful login, the Disconnect
        // above must also clear the path box, the remote pane and Send File.
        EXPECT_TRUE(w->txtRemotePath->text().isEmpty()) << c.name;
        EXPECT_EQ(w->lsvRemote->topLevelItemCount(), 0) << c.name;
        EXPECT_FALSE(w->btnSendFile->isEnabled()) << c.name;
    }
    // A refused port and an unusable one fail at once, each with its box.
    for (const auto &[port, reason] : {std::pair{u"1"_s, u"the connection was refused or the host cannot be reached"_s},
                                       std::pair{u"0"_s, u"no usable port"_s}}) {
        // Each port gets its own box, so the box log and the Ok answer are reset for each one.
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        // The reason itself shows that the client gave up without waiting: a time-out would have
        // named "no login within 2 s" instead.
        connectAs(u"127.0.0.1:"_s + port, u"u"_s, u"p"_s);   // the reason shows no wait for the login limit
        EXPECT_FALSE(modFTP::state().ftpConnected) << port.toStdString();
        EXPECT_EQ(env.dialogs.prompts(), QStringList{u"Login failed (127.0.0.1:"_s + port + u"): "_s + reason});
        EXPECT_FALSE(w->btnSendFile->isEnabled()) << port.toStdString();
    }
}

// The login box is modal. Each lambda is queued with a zero timer, so it runs inside the dialog's
// own event loop while clickOn waits for the box to close.
TEST_F(FtpTest, LoginDialogStoresItsFieldsAndAnyOtherWayOutIsCancel)
{
    // First use: the example host; OK stores all four.
    QString shownHost;
    QTimer::singleShot(0, [&] {
        // activeModalWidget finds the box the Connect click opened. A null result fails this
        // lambda only, and the outer test then fails on the values it did not get.
        auto *login = qobject_cast<frmFTPLogin *>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        shownHost = login->txtHostName->text();
        EXPECT_EQ(login->txtPassword->echoMode(), QLineEdit::Password);
        login->txtHostName->setText(server.hostPort());
        login->txtUsername->setText(u"web"_s);
        login->txtPassword->setText(u"secret"_s);
        login->txtRemotePath->setText(u"/"_s);
        // Clicking OK both stores the four fields and starts the connection. The Password setting
        // read below proves the store.
        clickLoginOk(login);
    });
    TestSupport::clickOn(w->btnConnect);
    // With nothing stored yet, the host field shows the example host.
    EXPECT_EQ(shownHost, u"ftp.example.com"_s);
    EXPECT_EQ(Platform::getSetting(u"Velquist"_s, u"FTP"_s, u"Password"_s), u"secret"_s);
    ASSERT_TRUE(waitIdleAfter(u"LIST"_s));
    // Disconnects, so the next Connect opens the login box again.
    TestSupport::clickOn(w->btnConnect);
    // Closed by the title-bar button after an earlier OK: no connect, the log stays.
    const QStringList before = log();
    const int connections = server.commands.count(u"USER web"_s);
    QString storedHost;
    QTimer::singleShot(0, [&] {
        auto *login = qobject_cast<frmFTPLogin *>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        storedHost = login->txtHostName->text();
        // A plain close stands for the title-bar button. The window must treat it like Cancel.
        login->close();
    });
    TestSupport::clickOn(w->btnConnect);
    // The host shown now is the one the earlier OK stored, not the example host.
    EXPECT_EQ(storedHost, server.hostPort());
    EXPECT_EQ(server.commands.count(u"USER web"_s), connections);
    EXPECT_EQ(log(), before);
}

// OK with a settings file that cannot be written: the box names the file and the reason, the
// connection goes on with what was typed, the file keeps what it held, and the window's next
// login box shows what was typed. A writable file stores the login as before; another FTP window
// starts from the file again.
TEST_F(FtpTest, ALoginTheSettingsFileCannotTakeIsSaidAndStillUsed)
{
    using TestSupport::WriteFault;
    // Each fault below is aimed at this file, or at its folder for ReadOnlyFolder.
    const QString file = Platform::settingsFile(u"Velquist"_s);
    // Opens the login box by Connect, reads its four fields, and cancels so that nothing connects.
    // The fields are returned in the order host, user, password, folder.
    const auto nextLoginBox = [this] {
        QStringList shown;
        QTimer::singleShot(0, [&shown] {
            auto *login = qobject_cast<frmFTPLogin *>(QApplication::activeModalWidget());
            ASSERT_NE(login, nullptr);
            shown = {login->txtHostName->text(), login->txtUsername->text(), login->txtPassword->text(),
                     login->txtRemotePath->text()};
            clickLoginCancel(login);
        });
        TestSupport::clickOn(w->btnConnect);
        return shown;
    };
    // Runs first without any fault, so the file ends up holding that run's login. The last step of
    // the test relies on this.
    for (const WriteFault fault : {WriteFault::None, WriteFault::ReadOnlyFile, WriteFault::ReadOnlyFolder, WriteFault::DiskFull}) {
        SCOPED_TRACE(TestSupport::writeFaultName(fault));
        // A different user for each run, so the USER count and the stored Username show which run
        // they belong to.
        server.user = u"user"_s + QString::number(int(fault));
        // The file as it was before this run, compared after a failed write to prove the file was
        // left as it was.
        const QByteArray before = TestSupport::TestEnvironment::readFile(file);
        env.dialogs.clearLog();
        {
            // The fault lasts only for this block, which covers the OK that writes the settings.
            // The disconnect and the next login box below run without it.
            TestSupport::WriteFaultAt standIn(fault, fault == WriteFault::ReadOnlyFolder ? QFileInfo(file).path() : file);
            // A failed write shows one box, answered ahead of time. A fault-free run must show
            // none.
            if (fault != WriteFault::None)
                env.dialogs.answerMessage(Platform::Ok);
            connectAs(server.hostPort(), server.user, server.password, u"/"_s);
        }
        ASSERT_TRUE(waitIdleAfter(u"LIST"_s));
        // The connection goes on in every run, faulty or not, and logs in exactly once as this
        // run's user.
        EXPECT_EQ(server.commands.count(u"USER "_s + server.user), 1);
        if (fault == WriteFault::None) {
            EXPECT_TRUE(env.dialogs.shown().isEmpty());
            EXPECT_EQ(Platform::getSetting(u"Velquist"_s, u"FTP"_s, u"Username"_s), server.user);
        } else {
            // The box names the file and the fault's reason, then says that the typed values are
            // used and shown again.
            EXPECT_EQ(env.dialogs.prompts(),
                      QStringList{u"The file "_s + file + u" could not be written: "_s + TestSupport::writeFaultReason(fault)
                                  + u".\r\n\r\nThe connection goes on with what you typed, which the next login shows again."_s});
            EXPECT_EQ(TestSupport::TestEnvironment::readFile(file), before);
        }
        TestSupport::clickOn(w->btnConnect);   // disconnect
        // Even when the write failed, the window's next login box shows what was typed, not what
        // the file still holds.
        EXPECT_EQ(nextLoginBox(), (QStringList{server.hostPort(), server.user, server.password, u"/"_s}));
    }
    // Closes the window. Dropping the queued calls keeps calls queued for the old window from
    // reaching the new one.
    TestSupport::clickOn(w->btnClose);
    TestSupport::TestEnvironment::dropQueuedCalls();
    w = frmFTPClient::instance();
    ASSERT_TRUE(TestSupport::showWindow(w));
    // A fresh window reads the file again, so it shows the user of the only run whose write
    // succeeded.
    EXPECT_EQ(nextLoginBox().value(1), u"user0"_s);
}

TEST_F(FtpTest, ListingShowsFoldersFilesAndExactNames)
{
    // English (United States) makes the size column group thousands with a comma, as "4,096 Bytes"
    // below expects. The system default comes back once the listing is built.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    server.folders.insert(u"/pages"_s);
    server.listings.insert(u"/pages"_s, kListing);
    loginAndList(u"/pages"_s);
    QLocale::setDefault(QLocale::system());
    EXPECT_TRUE(server.commands.contains(u"CWD /pages"_s));
    // One LIST with no argument: the folder was entered by CWD first.
    EXPECT_EQ(server.commands.filter(u"LIST"_s), QStringList{u"LIST"_s});   // from inside the folder
    EXPECT_EQ(remoteNames(), (QStringList{u"Index.htm"_s, u"images"_s, u"index.htm"_s, u"name with blank.txt"_s,
                                          u"open"_s, u"pub"_s, QString(QChar(0xA0))}));
    // Remote rows are keyed by their full server path, and the item tag carries the same path.
    QTreeWidgetItem *images = w->lsvRemote->rowByKey(u"/pages/images"_s);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(Platform::itemTag(images), u"/pages/images"_s);
    // The columns are type, size and date, and the date is kept just as the listing wrote it.
    EXPECT_EQ(images->text(1), u"Folder"_s);
    EXPECT_EQ(images->text(2), u"4,096 Bytes"_s);
    EXPECT_EQ(images->text(3), u"Dec 08 18:57"_s);
    EXPECT_EQ(w->lsvRemote->rowByKey(u"/pages/index.htm"_s)->text(1), u"HTML File"_s);
    // The row keyed "/" leads from /pages up to its parent.
    EXPECT_EQ(Platform::itemTag(w->lsvRemote->rowByKey(u"/"_s)), u"/"_s);   // the Up row
    EXPECT_EQ(w->txtRemotePath->text(), u"/pages"_s);
}

// The server reads LIST's argument as patterns (a blank parts them, brackets match one letter):
// each folder is listed from inside it, its own rows and not those of the folder the pattern matches.
TEST_F(FtpTest, ChangingFoldersGoodRefusedUpAndTyped)
{
    // With this set, LIST with an argument lists what the pattern matches. "shop[1]" would then
    // match shop1, and "open dir" would split at its blank, so only an argument-free LIST from
    // inside each folder gives the right rows.
    server.listArgumentIsPattern = true;
    for (const char *folder : {"/pages", "/pages/docs", "/pages/pub", "/pages/open dir", "/pages/shop[1]", "/pages/shop1"})
        server.folders.insert(QString::fromLatin1(folder));
    server.listings.insert(u"/pages"_s, "drwxrwxrwt 2 o g 4096 Dec 09 00:19 pub\r\n"
                                        "drwxr-xr-x 2 o g 4096 Dec 09 00:19 open dir\r\n");
    // Each listing is keyed by the file's folder: section(0, -2) gives "/pages/docs" for
    // "/pages/docs/doc.htm", and section(-1) gives "doc.htm".
    for (const char *file : {"docs/doc.htm", "pub/pub.htm", "open dir/open.htm", "shop[1]/cart.htm", "shop1/other.htm"}) {
        const QString path = u"/pages/"_s + QString::fromLatin1(file);
        server.listings.insert(path.section(u'/', 0, -2), "-rw-r--r-- 1 o g 1 Dec 8 18:57 " + path.section(u'/', -1).toLatin1() + "\r\n");
    }
    loginAndList(u"/pages"_s);
    // The steps run in order, and each starts in the folder the one before it left.
    struct Step {
        const char *name;
        std::function<void()> act;
        const char *path;   // remotePath and the box afterwards
        const char *listed;   // a row of that folder's listing
    } steps[] = {
        {"typed relative", [&] { enterPath(u"docs"_s); }, "/pages/docs", "/pages/docs/doc.htm"},
        {"typed ..", [&] { enterPath(u".."_s); }, "/pages", "/pages/pub"},
        {"refused", [&] {
             // The Change Dir button asks for the folder in an input box. The server refuses
             // /missing, and the Ok closes the failure box.
             env.dialogs.answerInput(u"/missing"_s);
             env.dialogs.answerMessage(Platform::Ok);
             QTest::mouseClick(w->btnChangeDir, Qt::LeftButton);
         }, "/pages", "/pages/pub"},
        {"typed, refused", [&] {
             env.dialogs.answerMessage(Platform::Ok);
             enterPath(u"/nope"_s);
         }, "/pages", "/pages/pub"},
        {"double click on a sticky folder", [&] { doubleClickRow(w->lsvRemote, u"/pages/pub"_s); }, "/pages/pub", "/pages/pub/pub.htm"},
        {"up row", [&] { doubleClickRow(w->lsvRemote, u"/pages/"_s); }, "/pages/", "/pages/pub"},
        {"double click on a folder with a blank", [&] { doubleClickRow(w->lsvRemote, u"/pages/open dir"_s); },
         "/pages/open dir", "/pages/open dir/open.htm"},
        {"typed, with brackets", [&] { enterPath(u"/pages/shop[1]"_s); }, "/pages/shop[1]", "/pages/shop[1]/cart.htm"},
        {"refresh", [&] { QTest::mouseClick(w->btnList, Qt::LeftButton); }, "/pages/shop[1]", "/pages/shop[1]/cart.htm"},
    };
    for (const Step &step : steps) {
        const int before = server.commands.size();
        step.act();
        // A step is done once it has sent something and the window is idle, with Timer2 off.
        // Timer2 being off shows that no further step is still due.
        EXPECT_TRUE(Platform::waitUntil([&] { return server.commands.size() > before && !w->isBusy() && !w->Timer2.enabled(); }, kStepMs)) << step.name;
        // An extra 50 ms catches anything a finished step would still send or change.
        Platform::waitUntil([] { return false; }, 50);
        // The up row from /pages/pub leads to "/pages/", trailing slash kept, and both the state
        // and the box show it that way.
        EXPECT_EQ(modFTP::state().remotePath, QString::fromLatin1(step.path)) << step.name;
        EXPECT_EQ(w->txtRemotePath->text(), QString::fromLatin1(step.path)) << step.name;
        EXPECT_NE(w->lsvRemote->rowByKey(QString::fromLatin1(step.listed)), nullptr) << step.name;
    }
    // Every LIST sent had no argument: filtering by "LIST" returns only the bare command, as many
    // times as it was sent.
    EXPECT_EQ(server.commands.filter(u"LIST"_s), QStringList(countSent(u"LIST"_s), u"LIST"_s));
    // Each refused change is said exactly once, in a box and in the log, with the server's 550
    // line.
    for (const char *refused : {"/missing", "/nope"}) {
        const QString failure = u"Folder change to "_s + QString::fromLatin1(refused) + u" failed ("_s
                                + server.hostPort() + u"): 550 No such folder"_s;
        EXPECT_EQ(env.dialogs.prompts().count(failure), 1) << refused;
        EXPECT_EQ(log().count(failure), 1) << refused;
    }
    // No row selected, or an empty path box: nothing is sent.
    const int before = server.commands.size();
    // A point 4 px above the bottom edge of the viewport. The ASSERT confirms that no row lies
    // there.
    const QPoint belowTheRows(10, w->lsvRemote->viewport()->height() - 4);
    ASSERT_EQ(w->lsvRemote->itemAt(belowTheRows), nullptr);
    TestSupport::doubleClickAt(w->lsvRemote->viewport(), belowTheRows);
    // An empty path box and one holding only blanks must send nothing, just like the double click
    // below the rows.
    enterPath(QString());
    enterPath(u"  "_s);
    Platform::waitUntil([] { return false; }, 100);
    EXPECT_EQ(server.commands.size(), before);
    EXPECT_EQ(modFTP::state().remotePath, u"/pages/shop[1]"_s);
    // An upload into the folder with a blank lands there and is listed.
    enterPath(u"../open dir"_s);
    ASSERT_TRUE(waitListed(u"/pages/open dir"_s));
    selectLocal({{u"a.htm"_s, "a"}});
    ASSERT_TRUE(upload());
    // The server stored the file under the folder's full name, blank included.
    EXPECT_EQ(server.stored.keys(), QStringList{u"/pages/open dir/a.htm"_s});
    EXPECT_NE(w->lsvRemote->rowByKey(u"/pages/open dir/a.htm"_s), nullptr);
}

TEST_F(FtpTest, A250EndsAListingAndAnUploadAs226Does)
{
    // The server ends each transfer with 250 in place of 226.
    server.transferEndReply = "250 Transfer done\r\n";
    server.listings.insert(u"/"_s, "-rw-r--r-- 1 o g 1 Dec 8 18:57 a.txt\r\n");
    loginAndList();
    EXPECT_NE(w->lsvRemote->rowByKey(u"/a.txt"_s), nullptr);
    selectLocal({{u"b.txt"_s, "b"}, {u"c.txt"_s, "c"}});
    ASSERT_TRUE(upload());
    // Both files count as stored. The listing after the batch still shows a.txt, so the 250
    // completed both the upload and the listing.
    EXPECT_EQ(storedFiles, (QStringList{local + u"b.txt"_s, local + u"c.txt"_s}));
    EXPECT_NE(w->lsvRemote->rowByKey(u"/a.txt"_s), nullptr);
    // Nor does a 250 start a folder change: one CWD, one listing after the login and one after the batch.
    Platform::waitUntil([] { return false; }, 200);
    // 200 ms lets any extra command show up. The one CWD is the login's own folder change.
    EXPECT_EQ(countSent(u"CWD"_s), 1);
    EXPECT_EQ(countSent(u"LIST"_s), 2);
}

TEST_F(FtpTest, AFolderChangeWithoutAnEndingReplyIsNamedAndAHalfReadReplyClosesTheConnection)
{
    struct Case {
        const char *name;
        // Existing comments cover these fields. In the first case the server keeps sending lines
        // far longer than the limits allow.
        int linesForMs;   // continuation lines for so long, then silence; 0: no line at all
        int atLeastMs;    // the wait the limits allow
        bool closed;      // a reply left half read: the conversation is out of step
    } cases[] = {
        {"lines all along: ten reply limits", 30000, 10 * 300, true},
        {"lines, then silence: one reply limit", 200, 300, true},
        {"silence: one reply limit, still connected", 0, 300, false},
    };
    // Each case logs in anew, so the reply limit is first made short for the login's listing and
    // then set to 300 ms for the CWD.
    server.folders.insert(u"/x"_s);
    for (const Case &c : cases) {
        useShortReplyLimit();   // for the login's listing
        loginAndList();
        useShortReplyLimit(300);
        // Either CWD is answered with continuation lines for linesForMs, or, when that is 0, CWD
        // gets no answer at all.
        server.endlessReplyOn = c.linesForMs > 0 ? u"CWD"_s : QString();
        server.endlessReplyForMs = c.linesForMs;
        server.silentVerbs = c.linesForMs > 0 ? QSet<QString>{} : QSet<QString>{u"CWD"_s};
        env.dialogs.clearLog();
        // Each case ends with one failure box, answered ahead of time.
        env.dialogs.answerMessage(Platform::Ok);
        const qint64 started = Platform::tickCount();
        enterPath(u"/x"_s);   // the wait runs inside the key press
        EXPECT_TRUE(within(kStepMs, [&] { return idle(); })) << c.name;
        const qint64 took = Platform::tickCount() - started;
        // Continuation lines stretch the wait: 30 s of lines still end after ten limits of 300 ms,
        // so at least 3000 ms. Lines for only 200 ms and then silence end after at least one
        // limit.
        EXPECT_GE(took, c.atLeastMs) << c.name;
        // Only the first case sends lines longer than the minimum wait. Ending before the lines
        // stop shows that the limits, not the server, ended the wait.
        if (c.linesForMs > c.atLeastMs) {
            EXPECT_LT(took, c.linesForMs) << c.name;   // the limits ended it while the server went on
        }
        const QString failure = u"Folder change to /x failed ("_s + server.hostPort() + u"): "_s
                                + (c.closed ? u"the connection was closed"_s : u"no reply in time"_s);
        // A half-read reply closes the connection, because later replies could no longer be
        // matched to their commands. Silence only times out. Either way the log ends with these
        // lines.
        const QStringList expected = c.closed ? QStringList{u"Time out !"_s, u"Connection closed: the server's reply did not end"_s, failure}
                                              : QStringList{u"Time out !"_s, failure};
        EXPECT_EQ(log().mid(log().size() - expected.size()), expected) << c.name;
        EXPECT_EQ(env.dialogs.prompts(), QStringList{failure}) << c.name;
        // Told, not left to time out on every command: the window shows whether it is connected.
        EXPECT_EQ(w->btnConnect->text(), c.closed ? u"&Connect"_s : u"D&isconnect"_s) << c.name;
        EXPECT_EQ(w->btnSendFile->isEnabled(), !c.closed) << c.name;
        // A closed connection empties the path box. One that stays open keeps showing "/".
        EXPECT_EQ(w->txtRemotePath->text(), c.closed ? QString() : u"/"_s) << c.name;
        EXPECT_EQ(modFTP::state().ftpConnected, !c.closed) << c.name;
        server.endlessReplyOn.clear();
        server.silentVerbs.clear();
        // A connection that is still open is closed, so the next loginAndList begins from a
        // disconnected window.
        if (!c.closed)
            TestSupport::clickOn(w->btnConnect);
    }
    // A new connection works at once.
    useUsualReplyLimit();
    // The failed cases leave nothing behind that could trouble a fresh connection and a folder
    // change.
    loginAndList();
    timeOutExpected = false;
    enterPath(u"/x"_s);
    EXPECT_TRUE(waitListed(u"/x"_s));
}

// A folder change given up for no reply in time, then answered: the failure box, then a box that
// the server is in the new folder, which the path box and the pane show and from which the next
// relative change starts. The late reply while the failure box is still up (the folder typed into
// the path box), and after it (the folder's row double clicked).
TEST_F(FtpTest, AFolderChangeAnsweredLateIsFollowedAndSaidInABox)
{
    // Two nested folders, so that after following the late reply the test can make a relative
    // change from /x into y.
    server.folders += {u"/x"_s, u"/x/y"_s};
    server.listings.insert(u"/"_s, "drwxr-xr-x 2 o g 4096 Dec 8 18:57 x\r\n");
    server.listings.insert(u"/x"_s, "drwxr-xr-x 2 o g 4096 Dec 8 18:57 y\r\n");
    for (const bool duringTheBox : {true, false}) {
        SCOPED_TRACE(duringTheBox ? "during the box" : "after the box");
        useShortReplyLimit();
        loginAndList();
        // The limit is 300 ms and CWD is answered after 700 ms, so the change fails first and its
        // 250 comes later.
        useShortReplyLimit(300);
        server.lateVerbs.insert(u"CWD"_s, 700);
        env.dialogs.uninstall();   // the real boxes, so that the reply can come while one is up
        QStringList boxes;
        TestSupport::whenMessageBoxShows([&](QMessageBox &failed) {
            // The listing that follows the late reply needs the usual limit.
            useUsualReplyLimit();   // for the listing the late reply brings
            boxes << failed.text();
            if (duringTheBox)
                Platform::waitUntil([&] { return server.cwd == u"/x"_s && log().last().contains(u"late"_s); }, kStepMs);
            // Set up before the failure box closes, so the second box, the one about the late
            // reply, is caught and closed with Return too.
            TestSupport::whenMessageBoxShows([&](QMessageBox &late) {
                boxes << late.text();
                TestSupport::pressKey(&late, Qt::Key_Return);
            });
            TestSupport::pressKey(&failed, Qt::Key_Return);
        });
        if (duringTheBox)
            enterPath(u"/x"_s);
        else
            doubleClickRow(w->lsvRemote, u"/x"_s);
        EXPECT_TRUE(within(kStepMs, [&] { return boxes.size() == 2 && idle(); }));
        env.dialogs.install();
        EXPECT_EQ(boxes, (QStringList{u"Folder change to /x failed ("_s + server.hostPort() + u"): no reply in time"_s,
                                      u"A folder change was answered late; the server is in /x"_s}));
        EXPECT_TRUE(waitListed(u"/x"_s));
        EXPECT_EQ(w->txtRemotePath->text(), u"/x"_s);
        // The listing shown is that of /x, not of /.
        EXPECT_EQ(remoteNames(), (QStringList{u"y"_s, QString(QChar(0xA0))}));
        server.lateVerbs.clear();
        // A relative change that starts from /x proves the window took /x as its folder.
        enterPath(u"y"_s);
        EXPECT_TRUE(waitListed(u"/x/y"_s));
        EXPECT_EQ(server.cwd, u"/x/y"_s);
        // Disconnects, so the second round logs in again.
        TestSupport::clickOn(w->btnConnect);
    }
}

TEST_F(FtpTest, TypeRepliesInAnyWordingConfirmTheTypeAskedFor)
{
    for (const QByteArray &wording : {QByteArray("200 Type set to: Binary.\r\n"), QByteArray("200 OK\r\n"),
                                      QByteArray("200 Type set to A\r\n")}) {
        server.replies.insert(u"TYPE"_s, wording);
        server.commands.clear();
        server.stored.clear();
        loginAndList();
        // Ten bytes given by count, since the data holds a NUL. CR LF, NUL and 0xFF would all
        // change if the file were sent in type A.
        selectLocal({{u"b.bin"_s, QByteArray("a\r\nb\r\n\0\xff\r\n", 10)}});
        ASSERT_TRUE(upload()) << wording.constData();
        EXPECT_EQ(server.stored.value(u"/b.bin"_s), QByteArray("a\r\nb\r\n\0\xff\r\n", 10)) << wording.constData();
        const QStringList sequence = server.commands.mid(server.commands.indexOf(u"TYPE I"_s), 5);
        EXPECT_EQ(sequence, (QStringList{u"TYPE I"_s, u"PASV"_s, u"STOR b.bin"_s, u"SIZE b.bin"_s, u"TYPE A"_s}))
            << wording.constData();
        TestSupport::clickOn(w->btnConnect);
    }
}

TEST_F(FtpTest, UploadsSeveralFilesByteIdenticalInRowOrder)
{
    // Multiplying by 7 steps through every byte value, since 7 and 256 share no factor. 70000
    // bytes is also more than one write.
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 7 % 256);
    loginAndList();
    QDir().mkpath(local + u"sub"_s);
    // The cases are a file with mixed line ends, a large binary one, an empty one and a UTF-8 name
    // with a blank.
    selectLocal({{u"a.htm"_s, "<p>\r\nx\n"}, {u"b.bin"_s, binary}, {u"empty.txt"_s, {}},
                 {QString::fromUtf8("caf\xc3\xa9 page.htm"), "u"}});
    // A selected folder row is skipped, so four files are stored, not five.
    w->lsvDirs->rowByKey(local + u"sub"_s)->setSelected(true);   // folders are skipped
    ASSERT_TRUE(upload());
    EXPECT_EQ(server.stored.size(), 4);
    EXPECT_EQ(server.stored.value(u"/a.htm"_s), QByteArray("<p>\r\nx\n"));
    EXPECT_EQ(server.stored.value(u"/b.bin"_s), binary);
    EXPECT_TRUE(server.stored.contains(u"/empty.txt"_s));
    EXPECT_EQ(server.stored.value(u"/empty.txt"_s), QByteArray());
    // The server keeps the name's UTF-8 bytes as sent. Reading them as Latin-1 gives the map's
    // key.
    EXPECT_TRUE(server.stored.contains(QString::fromLatin1("/caf\xc3\xa9 page.htm")));   // the name's bytes
    const QStringList log = this->log();
    // "Sending 70000 bytes" is followed at once by "File Sent" for the large file.
    const qsizetype sending = log.indexOf(u"Sending 70000 bytes"_s);
    ASSERT_GE(sending, 0);
    EXPECT_EQ(log.at(sending + 1), u"File Sent"_s);
    // One listing after the login and one after the whole batch, not one after each file.
    EXPECT_EQ(server.commands.filter(u"LIST"_s).size(), 2);   // after the last file
    EXPECT_TRUE(w->btnSendFile->isEnabled());
    EXPECT_FALSE(Platform::isBusyPointer());
}

TEST_F(FtpTest, BadLocalFilesAndRefusedStoresEndTheBatch)
{
    struct Case {
        const char *name;
        int failingFile;       // 1-based
        QByteArray storReply;  // the server's answer to that file's STOR; empty: the file is missing
        // The server closes the data connection after this many bytes, and -1 leaves it open. The
        // 426 case cuts it at once.
        qint64 cutDataAfter;
    } cases[] = {
        {"missing before its turn", 2, {}, -1},
        {"550 on the second", 2, "550 Permission denied\r\n", -1},
        {"553 on the second", 2, "553 Not allowed\r\n", -1},
        {"425", 1, "425 Can't open data connection\r\n", -1},
        {"426", 1, {}, 0},
    };
    loginAndList();
    for (const Case &c : cases) {
        server.replies.remove(u"STOR"_s);
        server.stored.clear();
        selectLocal({{u"1.txt"_s, "one"}, {u"2.txt"_s, "two"}, {u"3.txt"_s, "three"}});
        // The STOR count taken before the batch. The server keeps counting across cases.
        const int stors = server.storCount();
        // Owns the fileStored connection, so it ends with this iteration and cannot fire in the
        // next case.
        QObject context;
        // Brings in the fault: a STOR reply, a cut data connection, or, when neither is given,
        // deletes 2.txt.
        const auto arrange = [&] {
            if (!c.storReply.isEmpty())
                server.replies.insert(u"STOR"_s, c.storReply);
            else if (c.cutDataAfter >= 0)
                server.closeDataAfterBytes = c.cutDataAfter;
            else
                QFile::remove(local + u"2.txt"_s);
        };
        // A fault on the first file is set up before the batch. A fault on the second is set up
        // once the first file is stored.
        if (c.failingFile == 1)
            arrange();
        else
            QObject::connect(w.data(), &frmFTPClient::fileStored, &context, arrange);
        ASSERT_TRUE(upload()) << c.name;
        server.closeDataAfterBytes = -1;
        const bool missing = c.storReply.isEmpty() && c.cutDataAfter < 0;
        // A missing file never gets its STOR, so it counts one fewer than a refused STOR. With the
        // second file missing, only 1.txt is sent.
        EXPECT_EQ(server.storCount() - stors, missing ? c.failingFile - 1 : c.failingFile) << c.name;
        EXPECT_EQ(server.stored.contains(u"/1.txt"_s), c.failingFile > 1) << c.name;
        // The batch ends at the failing file, so 3.txt is never stored in any case.
        EXPECT_FALSE(server.stored.contains(u"/3.txt"_s)) << c.name;
        if (missing) {
            EXPECT_EQ(log().last(), u"Bad File Name. Transfer Aborted"_s) << c.name;
        }
        EXPECT_TRUE(w->btnSendFile->isEnabled()) << c.name;
        EXPECT_FALSE(Platform::isBusyPointer()) << c.name;
    }
    // A name with a line break never reaches the server.
    selectLocal({{u"bad\nname.txt"_s, "x"}});
    const int stors = server.storCount();
    ASSERT_TRUE(upload());
    EXPECT_EQ(server.storCount(), stors);
    EXPECT_EQ(log().last(), u"Bad File Name. Transfer Aborted"_s);
}

TEST_F(FtpTest, ServerFaultsDuringWaitsEndThemAndRestoreTheWindow)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        // Text that the joined log must contain for the case to pass.
        const char *logged;
        bool connectedAfter;
    } cases[] = {
        {"stops answering", [&] { server.silentVerbs.insert(u"STOR"_s); }, "Time out !", true},
        {"stops reading the data", [&] { server.stopReadingData = true; }, "Upload stopped: the server took no data for 1.5 s", true},
        {"closes the control connection", [&] { server.closeControlOn = u"STOR"_s; }, "STOR ", false},
        {"closes the data connection mid-transfer", [&] { server.closeDataAfterBytes = 100000; }, "Connection Closed. Total bytes received = 0", true},
        {"cuts the data connection, then says 226", [&] {
             server.closeDataAfterBytes = 100000;
             server.cutReply = "226 Transfer complete\r\n";
         }, "Upload stopped: the data connection was closed", true},
        {"replies during the upload", [&] { server.replyDuringUpload = "451 Local error\r\n"; server.closeDataAfterBytes = 300000; }, "451 Local error", true},
    };
    // The short limit keeps "stops answering" quick.
    useShortReplyLimit();
    // 24 MB keeps the transfer running long enough for each fault to come during it.
    const QByteArray big(24 * 1024 * 1024, 'z');
    // Every fault field is reset, so each case meets only its own fault.
    for (const Case &c : cases) {
        server.silentVerbs.clear();
        server.stopReadingData = false;
        server.closeControlOn.clear();
        server.closeDataAfterBytes = -1;
        server.cutReply = "426 Connection closed; transfer aborted\r\n";
        server.replyDuringUpload.clear();
        server.commands.clear();
        loginAndList();
        // next.txt would be the second STOR. A count of one shows that the batch ended at big.bin.
        selectLocal({{u"big.bin"_s, big}, {u"next.txt"_s, "n"}});
        c.arrange();
        ASSERT_TRUE(upload()) << c.name;
        EXPECT_TRUE(log().join(u'\n').contains(QString::fromLatin1(c.logged)))
            << c.name << "\n" << log().join(u'\n').toStdString();
        EXPECT_EQ(server.storCount(), 1) << c.name;   // the batch ends
        // Only closing the control connection leaves the window disconnected. Every other fault
        // keeps it connected, so Send File stays usable.
        EXPECT_EQ(w->btnSendFile->isEnabled(), c.connectedAfter) << c.name;
        EXPECT_FALSE(Platform::isBusyPointer()) << c.name;
        EXPECT_EQ(modFTP::state().ftpConnected, c.connectedAfter) << c.name;
        // Disconnects when still connected, so each case ends with the Connect button.
        if (c.connectedAfter)
            TestSupport::clickOn(w->btnConnect);
        EXPECT_EQ(w->btnConnect->text(), u"&Connect"_s) << c.name;
    }
}

TEST_F(FtpTest, BusyGuardDisconnectAndCloseDuringAWait)
{
    loginAndList();
    // STOR is never answered, so the upload waits on it for the length of the reply limit.
    server.silentVerbs.insert(u"STOR"_s);
    selectLocal({{u"a.txt"_s, "a"}});
    // What follows runs inside the wait for the STOR reply.
    int storsAtCheck = 0;
    int commandsAtCheck = 0;
    int commandsAfterActions = 0;
    bool timer2Rearmed = false;
    qint64 disconnectedAt = 0;
    // Runs inside that wait, once the server has seen the STOR.
    whenReady([&] { return server.storCount() == 1; }, [&] {
        storsAtCheck = server.storCount();
        commandsAtCheck = server.commands.size();
        // Refresh, a folder change, a double click on a local file and Send File, all during the
        // wait. None of them may send a command, which the count compared below proves.
        TestSupport::clickOn(w->btnList);
        enterPath(u"/x"_s);
        doubleClickRow(w->lsvDirs, local + u"a.txt"_s);
        TestSupport::clickOn(w->btnSendFile);
        // A step that falls due during the wait must leave Timer2 armed, so that it runs later.
        w->Timer2_Timer();   // a step falling due inside the wait
        timer2Rearmed = w->Timer2.enabled();
        Platform::waitUntil([] { return false; }, 50);
        commandsAfterActions = server.commands.size();
        disconnectedAt = Platform::tickCount();
        // The Yes answers the question whether to stop the running upload.
        env.dialogs.answerMessage(Platform::Yes);   // the upload is under way: stop it
        TestSupport::clickOn(w->btnConnect);   // Disconnect ends the wait at once
    });
    TestSupport::clickOn(w->btnSendFile);
    // Within a step, far below the reply limit: the wait did not run to its end.
    ASSERT_TRUE(within(kStepMs, [&] { return disconnectedAt > 0 && !w->isBusy(); }));
    EXPECT_EQ(storsAtCheck, 1);
    EXPECT_EQ(commandsAfterActions, commandsAtCheck);
    EXPECT_TRUE(log().contains(u"Upload stopped before a.txt was sent"_s));
    EXPECT_TRUE(timer2Rearmed);
    EXPECT_EQ(w->btnConnect->text(), u"&Connect"_s);
    EXPECT_FALSE(w->btnSendFile->isEnabled());
    // Both sockets end closed after the disconnect.
    EXPECT_EQ(w->dsSocket1.state(), Platform::DsSocket::kStateClosed);
    EXPECT_EQ(w->dsSocket2.state(), Platform::DsSocket::kStateClosed);

    // Disconnect during a listing: no box about the listing it cut short.
    loginAndList();
    // LIST is never answered. Disconnect comes 300 ms into that wait.
    server.silentVerbs = {u"LIST"_s};
    QTimer::singleShot(300, w.data(), [&] { TestSupport::clickOn(w->btnConnect); });
    TestSupport::clickOn(w->btnList);
    EXPECT_TRUE(within(kStepMs, [&] { return idle() && w->btnConnect->text() == u"&Connect"_s; }));
    // The log still names the cut listing, but only as its last line.
    EXPECT_EQ(log().last(), u"Listing of / failed ("_s + server.hostPort() + u"): the connection was closed"_s);
    // STOR silent again, so the next part waits on the STOR reply too.
    server.silentVerbs = {u"STOR"_s};

    // Close during a wait, before the server asked for the file's bytes: the window goes once the
    // wait has returned; a fresh one starts clean.
    loginAndList();
    // The Yes answers "Stop the upload and close the window?".
    env.dialogs.answerMessage(Platform::Yes);
    QTimer::singleShot(300, w.data(), [&] { TestSupport::clickOn(w->btnClose); });
    TestSupport::clickOn(w->btnSendFile);
    // The window is deleted once the wait returns, which nulls the guarded pointer.
    EXPECT_TRUE(Platform::waitUntil([&] { return w.isNull(); }, kStepMs));
    EXPECT_TRUE(env.dialogs.wasShown(u"Stop the upload and close the window?"_s));
    // The stop is written to Error.log in the program folder, since the window that would show it
    // has gone.
    EXPECT_TRUE(TestSupport::TestEnvironment::readFile(env.programFolder() + u"Error.log"_s)
                    .contains("Upload stopped before a.txt was sent"));
    // No window is left loaded, so instance() builds a fresh one, disconnected and showing
    // Connect.
    EXPECT_EQ(frmFTPClient::loadedInstance(), nullptr);
    w = frmFTPClient::instance();
    ASSERT_TRUE(TestSupport::showWindow(w));
    EXPECT_FALSE(modFTP::state().ftpConnected);
    EXPECT_EQ(w->btnConnect->text(), u"&Connect"_s);
}

TEST_F(FtpTest, ReconnectAfterARefusedFolderChangesFolderBeforeListing)
{
    server.folders.insert(u"/pages"_s);
    loginAndList(u"/pages"_s);
    // A refused folder change leaves the window in /pages.
    env.dialogs.answerInput(u"/missing"_s);
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(w->btnChangeDir);
    selectLocal({{u"a.txt"_s, "a"}});
    ASSERT_TRUE(upload());   // leaves type I
    // Disconnects. The commands are then cleared, so the checks below see only the new connection.
    TestSupport::clickOn(w->btnConnect);
    server.commands.clear();
    // Refresh before the login's own folder change: that change comes first, then the listing.
    modFTP::Intervals limits = modFTP::intervals();
    limits.firstStepMs = kReplyMs;
    modFTP::setIntervals(limits);
    connectAs(server.hostPort(), server.user, server.password, u"/pages"_s);
    TestSupport::clickOn(w->btnList);
    ASSERT_TRUE(waitIdleAfter(u"LIST"_s));
    // The three commands after FEAT, USER and PASS: the CWD goes first, and the Refresh's listing
    // follows it.
    EXPECT_EQ(server.commands.mid(3), (QStringList{u"CWD /pages"_s, u"PASV"_s, u"LIST"_s}));   // after FEAT, USER, PASS
    // A fresh connection is in type A: an upload asks for type I again.
    selectLocal({{u"b.txt"_s, "b"}});
    ASSERT_TRUE(upload());
    EXPECT_TRUE(server.commands.contains(u"TYPE I"_s));
}

TEST_F(FtpTest, EnterOpensFoldersInBothListsAndSendsAFileRow)
{
    server.listings.insert(u"/"_s, "drwxr-xr-x 2 o g 4096 Dec 8 18:57 pub\r\n");
    server.folders.insert(u"/pub"_s);
    loginAndList();
    QDir().mkpath(local + u"sub"_s);
    TestSupport::TestEnvironment::writeFile(local + u"sub/inner.htm"_s, "i");
    // Refreshes the local list, so the new sub folder shows as a row.
    w->addDirs(local);
    // A click on a folder row, then Enter: the folder opens, as on a double click; nothing
    // disconnects.
    const auto enterOn = [](KeyedListView *list, const QString &key) {
        QTreeWidgetItem *row = list->rowByKey(key);
        ASSERT_NE(row, nullptr) << key.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
        QTest::keyClick(list, Qt::Key_Return);
    };
    enterOn(w->lsvRemote, u"/pub"_s);
    EXPECT_TRUE(waitListed(u"/pub"_s));
    enterOn(w->lsvDirs, local + u"sub"_s);
    EXPECT_NE(w->lsvDirs->rowByKey(local + u"sub/inner.htm"_s), nullptr);
    // Return opened folders in both lists without being taken as Disconnect: no QUIT was sent and
    // the button still reads Disconnect.
    EXPECT_FALSE(sent(u"QUIT"_s));
    EXPECT_EQ(w->btnConnect->text(), u"D&isconnect"_s);
    // Enter on a file row uploads the selection, as a double click does.
    enterOn(w->lsvDirs, local + u"sub/inner.htm"_s);
    // Return on a file row uploads it into the remote folder now shown, /pub.
    EXPECT_TRUE(within(kStepMs, [&] { return server.stored.contains(u"/pub/inner.htm"_s) && idle(); }));
}

TEST_F(FtpTest, LogKeepsTheNewestEntriesAndHidesOnly503)
{
    // 150 lines and then one more make 151. The log keeps the newest 101, "50" through "149" and
    // then "new", with its CR LF dropped.
    for (int i = 0; i < 150; ++i)
        w->DisplayMessage(QString::number(i));
    w->DisplayMessage(u"new\r\n"_s);
    ASSERT_EQ(w->List1->count(), 101);
    EXPECT_EQ(w->List1->item(0)->text(), u"50"_s);
    EXPECT_EQ(w->List1->item(100)->text(), u"new"_s);
    w->List1->clear();
    // Fed straight to the receive handler. A 503 adds nothing to the log, while another error line
    // such as 550 shows.
    w->dsSocket1_Receive(u"503 Bad sequence\r\n"_s);
    w->dsSocket1_Receive(u"550 No\r\n"_s);
    EXPECT_EQ(log(), QStringList{u"550 No"_s});
}

TEST_F(FtpTest, AMovingUploadOutlastsTheReplyLimit)
{
    useShortReplyLimit();
    timeOutExpected = false;
    loginAndList();
    // The server reads slowly, so the upload lasts longer than the short reply limit while bytes
    // keep moving.
    server.readBytesPer50Ms = 64 * 1024;   // a small receive window keeps it near 40 KB/s
    QByteArray bytes(160 * 1024, 'm');
    // A single 0xFF byte in the data must come through unchanged.
    bytes[12345] = '\xff';
    selectLocal({{u"slow.bin"_s, bytes}});
    const qint64 started = Platform::tickCount();
    ASSERT_TRUE(upload());
    // The upload took longer than one reply limit without "Time out !", so moving data holds off
    // the time-out.
    EXPECT_GT(Platform::tickCount() - started, modFTP::intervals().replyMs);
    EXPECT_EQ(server.stored.value(u"/slow.bin"_s), bytes);
    EXPECT_FALSE(log().contains(u"Time out !"_s));
}

TEST_F(FtpTest, PassiveRepliesGoToTheControlPeerAnd421EndsTheWait)
{
    useShortReplyLimit();
    server.passiveAddress = "10,0,0,9";
    server.listings.insert(u"/"_s, "-rw-r--r-- 1 o g 1 Dec 8 18:57 a.txt\r\n");
    loginAndList();
    EXPECT_TRUE(log().contains(u"Passive reply names 10.0.0.9, connecting to 127.0.0.1"_s));
    EXPECT_NE(w->lsvRemote->rowByKey(u"/a.txt"_s), nullptr);

    // The last two numbers of a 227 give the port as 0 × 256 + 0 = 0, so the data connection
    // cannot be made and the listing times out.
    server.replies.insert(u"PASV"_s, "227 Entering Passive Mode (127,0,0,1,0,0)\r\n");
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(w->btnList);
    EXPECT_TRUE(log().contains(u"Passive Mode Connect Failed. Port:0 Address: 127.0.0.1"_s));
    EXPECT_EQ(log().mid(log().size() - 2), (QStringList{u"Time out !"_s, u"Listing of / failed ("_s + server.hostPort() + u"): no reply in time"_s}));
    // A failed listing leaves the rows of the last complete listing in place.
    EXPECT_NE(w->lsvRemote->rowByKey(u"/a.txt"_s), nullptr);   // the last whole listing stays

    // A 421 closes the connection at once. The count of "Time out !" must not rise.
    server.replies.insert(u"PASV"_s, "421 Service closing\r\n");
    env.dialogs.answerMessage(Platform::Ok);
    const qsizetype timeOuts = log().count(u"Time out !"_s);
    TestSupport::clickOn(w->btnList);
    EXPECT_EQ(log().count(u"Time out !"_s), timeOuts);   // the 421 ended the wait, not its limit
    EXPECT_TRUE(env.dialogs.wasShown(u"Listing of / failed ("_s + server.hostPort() + u"): the connection was closed"_s));
    EXPECT_EQ(w->btnConnect->text(), u"&Connect"_s);
    EXPECT_FALSE(modFTP::state().ftpConnected);
    // With the connection closed, Refresh shows the same box as after a failed login.
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(w->btnList);
    EXPECT_TRUE(env.dialogs.wasShown(u"FTP Connection seems closed"_s));
}

TEST_F(FtpTest, AListingStopsAtItsLineOrByteCap)
{
    // One line over the limit.
    QByteArray manyLines;
    for (int i = 0; i <= modFTP::kMaxListingLines; ++i)
        manyLines += "-rw-r--r-- 1 o g 1 Dec 8 18:57 f" + QByteArray::number(i) + "\r\n";
    // Lines of 60 KB: the rows within the byte cap are listed, the rest are not.
    QByteArray longLines;
    int linesWithinCap = 0;
    for (int i = 0; longLines.size() <= modFTP::kMaxListingBytes; ++i) {
        longLines += "-rw-r--r-- 1 o g 1 Dec 8 18:57 f" + QByteArray::number(i) + QByteArray(60000, 'n') + "\r\n";
        linesWithinCap += longLines.size() <= modFTP::kMaxListingBytes ? 1 : 0;
    }
    struct Case {
        const char *name;
        QByteArray listing;
        const char *logged;
        int rows;
    } cases[] = {
        {"lines", manyLines, "Listing stopped after 100000 entries", modFTP::kMaxListingLines},
        {"bytes", longLines, "Listing stopped after 16 MB", linesWithinCap},
    };
    loginAndList();
    for (const Case &c : cases) {
        server.listings.insert(u"/"_s, c.listing);
        QTest::mouseClick(w->btnList, Qt::LeftButton);
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.logged))) << c.name;
        // Each cap keeps exactly its rows, plus one for the Up row.
        EXPECT_EQ(w->lsvRemote->topLevelItemCount(), c.rows + 1) << c.name;   // and the Up row
    }
}

TEST_F(FtpTest, AnUploadCountsOnlyWhenTheServerHoldsEveryByteOrOffersNoSize)
{
    enum Listing { ListsTheName, ListsAnotherFile, RefusesTheName };
    struct Case {
        const char *name;
        QByteArray sizeReply;   // empty: the server answers SIZE
        // The server keeps at most this many bytes of a stored file, and -1 keeps all. With 4096
        // of 10000 kept, the size check finds the gap.
        qint64 keepAtMost;
        Listing listing;
        const char *failure;    // logged; none when both files count as stored
        const char *note;       // logged for each stored file
    } cases[] = {
        {"SIZE, all held", {}, -1, ListsTheName, nullptr, nullptr},
        {"SIZE, cut", {}, 4096, ListsTheName, "the server holds 4096 of 10000 bytes", nullptr},
        {"SIZE refused, listing, all held", "502 Not implemented\r\n", -1, ListsTheName, nullptr, nullptr},
        {"SIZE refused, listing, cut", "550 Not allowed\r\n", 4096, ListsTheName, "the server holds 4096 of 10000 bytes", nullptr},
        {"SIZE refused, name not listed", "502 Not implemented\r\n", -1, ListsAnotherFile, "the server did not confirm its size", nullptr},
        {"SIZE and the name's listing refused", "502 Not implemented\r\n", -1, RefusesTheName, nullptr,
         ": the size was not checked (the server refuses SIZE and the listing of one name)"},
        {"SIZE refused for now, the name's listing refused", "450 Busy\r\n", -1, RefusesTheName,
         "the server did not confirm its size", nullptr},
    };
    loginAndList();
    for (const Case &c : cases) {
        server.replies.remove(u"SIZE"_s);
        if (!c.sizeReply.isEmpty())
            server.replies.insert(u"SIZE"_s, c.sizeReply);
        server.keepAtMost = c.keepAtMost;
        // Whether the server lists a single name. RefusesTheName turns that off.
        server.listsOneName = c.listing != RefusesTheName;
        server.stored.clear();
        server.listings.clear();
        // The listing of the file's name shows other.htm. Its size matches, but its name does not,
        // so the size is not confirmed.
        if (c.listing == ListsAnotherFile)
            server.listings.insert(u"/a page.htm"_s, "-rw-r--r-- 1 o g 10000 Dec 8 18:57 other.htm\r\n");
        storedFiles.clear();
        // b.htm is empty. It counts only if the batch goes past a page.htm.
        selectLocal({{u"a page.htm"_s, QByteArray(10000, 'p')}, {u"b.htm"_s, {}}});
        ASSERT_TRUE(upload()) << c.name;
        // A failed check names a page.htm, leaves nothing counted, and ends the batch before
        // b.htm.
        if (c.failure) {
            EXPECT_TRUE(storedFiles.isEmpty()) << c.name;
            EXPECT_EQ(log().value(log().size() - 1), u"Upload failed: a page.htm: "_s + QString::fromLatin1(c.failure)) << c.name;
            EXPECT_FALSE(server.stored.contains(u"/b.htm"_s)) << c.name;   // the batch ends
        } else {
            EXPECT_EQ(storedFiles, (QStringList{local + u"a page.htm"_s, local + u"b.htm"_s})) << c.name;
        }
        // Only the case refused both SIZE and the name's listing logs the note, once for each
        // file. A 450 is only "for now", so that case fails instead of noting.
        for (const char *file : {"a page.htm", "b.htm"}) {
            EXPECT_EQ(log().count(QString::fromLatin1(file) + QString::fromLatin1(c.note)), c.note ? 1 : 0) << c.name;
        }
        EXPECT_TRUE(w->btnSendFile->isEnabled()) << c.name;
    }
    server.keepAtMost = -1;
}

TEST_F(FtpTest, AListingWhoseDataConnectionStaysOpenEndsAfterItsReply)
{
    // The server leaves the listing's data connection open. The listing must end on its reply, not
    // on the connection closing.
    server.keepListingOpen = true;
    server.folders.insert(u"/x"_s);
    server.listings.insert(u"/"_s, "-rw-r--r-- 1 o g 1 Dec 8 18:57 a.txt\r\n");
    server.listings.insert(u"/x"_s, "-rw-r--r-- 1 o g 1 Dec 8 18:57 b.txt\r\n");
    loginAndList();   // well within the reply limit
    EXPECT_NE(w->lsvRemote->rowByKey(u"/a.txt"_s), nullptr);
    // Each further listing ends the same way, and the connection goes on.
    QTest::mouseClick(w->btnList, Qt::LeftButton);
    EXPECT_TRUE(waitListed(u"/"_s));
    enterPath(u"/x"_s);
    ASSERT_TRUE(waitListed(u"/x"_s));
    EXPECT_NE(w->lsvRemote->rowByKey(u"/x/b.txt"_s), nullptr);
    selectLocal({{u"c.txt"_s, "c"}});
    // The upload after these listings goes into /x, so the open data connections left nothing out
    // of step.
    ASSERT_TRUE(upload());
    EXPECT_EQ(server.stored.value(u"/x/c.txt"_s), QByteArray("c"));
}

TEST_F(FtpTest, ARefusedLoginFolderShowsTheFolderTheServerIsIn)
{
    struct Case {
        const char *name;
        // A PWD reply replaces the server's own when given, and an empty one keeps the server's
        // own.
        QByteArray pwdReply;   // empty: the server names its folder
        const char *shown;     // in the path box
        const char *row;       // the key of the listed file
    } cases[] = {
        {"PWD names it", {}, "/", "/a.txt"},
        {"PWD refused too: the login folder", "502 Not implemented\r\n", ".", "a.txt"},
    };
    server.listings.insert(u"/"_s, "-rw-r--r-- 1 o g 1 Dec 8 18:57 a.txt\r\n");
    for (const Case &c : cases) {
        server.replies.remove(u"PWD"_s);
        if (!c.pwdReply.isEmpty())
            server.replies.insert(u"PWD"_s, c.pwdReply);
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        server.stored.clear();
        // The login asks for /missing, which the server refuses with 550. Its one box is answered
        // ahead of time.
        connectAs(server.hostPort(), server.user, server.password, u"/missing"_s);
        const QString shown = QString::fromLatin1(c.shown);
        // With a PWD reply the pane shows the folder it names, "/". Without one the pane shows
        // ".", and its rows have keys relative to it.
        ASSERT_TRUE(waitListed(shown)) << c.name;
        EXPECT_EQ(env.dialogs.prompts(), QStringList{u"Folder change to /missing failed ("_s + server.hostPort()
                                                     + u"): 550 No such folder"_s}) << c.name;
        EXPECT_EQ(w->txtRemotePath->text(), shown) << c.name;
        EXPECT_NE(w->lsvRemote->rowByKey(QString::fromLatin1(c.row)), nullptr) << c.name;
        // The upload lands in the folder the pane shows.
        selectLocal({{u"b.txt"_s, "b"}});
        ASSERT_TRUE(upload()) << c.name;
        // The server stayed in /, so the upload lands there in both cases.
        EXPECT_TRUE(server.stored.contains(u"/b.txt"_s)) << c.name;
        TestSupport::clickOn(w->btnConnect);
    }
}

TEST_F(FtpTest, WithoutPwdARelativeFolderIsReachedFromTheOneTheServerIsIn)
{
    // Without PWD the window cannot learn absolute paths. It keeps the login folder relative, as
    // typed.
    server.replies.insert(u"PWD"_s, "502 Not implemented\r\n");
    server.folders += {u"/public_html"_s, u"/public_html/images"_s};
    server.listings.insert(u"/public_html"_s, "drwxr-xr-x 2 o g 4096 Dec 8 18:57 images\r\n");
    server.listings.insert(u"/public_html/images"_s, "-rw-r--r-- 1 o g 1 Dec 8 18:57 logo.gif\r\n");
    // The relative login folder is reached from the folder the server starts in, here "/".
    connectAs(server.hostPort(), server.user, server.password, u"public_html"_s);
    ASSERT_TRUE(waitListed(u"public_html"_s));
    EXPECT_EQ(w->txtRemotePath->text(), u"public_html"_s);
    struct Step {
        const char *name;
        std::function<void()> act;
        const char *shown;
        // The server's absolute folder after the step, while the window shows the relative path.
        const char *serverIn;
    } steps[] = {
        {"double click on a folder", [&] { doubleClickRow(w->lsvRemote, u"public_html/images"_s); },
         "public_html/images", "/public_html/images"},
        {"up row", [&] { doubleClickRow(w->lsvRemote, u"public_html"_s); }, "public_html", "/public_html"},
        {"typed", [&] { enterPath(u"images"_s); }, "public_html/images", "/public_html/images"},
    };
    for (const Step &step : steps) {
        step.act();
        ASSERT_TRUE(waitListed(QString::fromLatin1(step.shown))) << step.name;
        EXPECT_EQ(server.cwd, QString::fromLatin1(step.serverIn)) << step.name;
        EXPECT_EQ(w->txtRemotePath->text(), QString::fromLatin1(step.shown)) << step.name;
    }
    // Keys stay relative as well: the listed file is keyed "public_html/images/logo.gif".
    EXPECT_NE(w->lsvRemote->rowByKey(u"public_html/images/logo.gif"_s), nullptr);
    selectLocal({{u"a.txt"_s, "a"}});
    ASSERT_TRUE(upload());
    // The server stored the file in its absolute folder, matching the relative path shown.
    EXPECT_TRUE(server.stored.contains(u"/public_html/images/a.txt"_s));
}
