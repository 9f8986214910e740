// Replies that come after their command's time-out, from a server that answers in order: each is
// known as its own command's, and nothing is stored or counted in a folder the window does not
// show. And a stop the user asked for is recorded however the window then goes.
#include "FtpFixture.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The reply limit of the command that times out, and how long after it its late reply comes:
// each far from the other, so that neither a loaded machine nor a slow build blurs them.
constexpr int kShortReplyMs = 1000;
constexpr int kLateMs = 2500;

} // namespace

// A folder change to /x answered after its time-out, and Send File (or Refresh) pressed meanwhile:
// the server answers the CWD (250) before the TYPE I (or the PASV). The window follows the server
// into /x; the file, meant for the folder shown at the click, is not sent, nor is the listing of
// "/" shown under /x. Sent again, the file lands in /x, counted once.
TEST_F(FtpTest, AFolderChangeAnsweredLateDuringSendFileStoresNothingInTheOtherFolder)
{
    server.folders.insert(u"/x"_s);
    server.listings.insert(u"/"_s, "drwxr-xr-x 2 o g 4096 Dec 8 18:57 x\r\n");
    for (const bool sendFile : {true, false}) {
        SCOPED_TRACE(sendFile ? "Send File" : "Refresh");
        server.stored.clear();
        storedFiles.clear();
        useShortReplyLimit();
        loginAndList();
        useShortReplyLimit(kShortReplyMs);
        selectLocal({{u"a.txt"_s, "a"}});
        server.lateVerbs.insert(u"CWD"_s, kLateMs);
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);   // the failed folder change
        env.dialogs.answerMessage(Platform::Ok);   // the late one
        enterPath(u"/x"_s);
        ASSERT_EQ(w->txtRemotePath->text(), u"/"_s);
        server.lateVerbs.clear();
        useUsualReplyLimit();   // the next command waits while the late 250 comes
        const int lists = countSent(u"LIST"_s);
        const int stors = countSent(u"STOR"_s);
        TestSupport::clickOn(sendFile ? w->btnSendFile : w->btnList);
        ASSERT_TRUE(within(kStepMs, [&] { return env.dialogs.shown().size() == 2 && idle(); }));
        EXPECT_TRUE(waitListed(u"/x"_s));
        EXPECT_EQ(w->txtRemotePath->text(), u"/x"_s);
        EXPECT_EQ(server.commands.filter(u"LIST"_s).mid(lists), QStringList{u"LIST"_s});
        EXPECT_EQ(countSent(u"STOR"_s), stors);
        EXPECT_TRUE(server.stored.isEmpty());
        EXPECT_TRUE(storedFiles.isEmpty());
        const QString withdrawn = sendFile ? u"STOR not sent: a late reply moved the server to another folder"_s
                                         : u"LIST not sent: a late reply moved the server to another folder"_s;
        EXPECT_TRUE(log().contains(withdrawn)) << log().join(u'\n').toStdString();
        EXPECT_EQ(env.dialogs.prompts().last(), u"A folder change was answered late; the server is in /x"_s);

        ASSERT_TRUE(upload());
        EXPECT_EQ(server.stored.keys(), QStringList{u"/x/a.txt"_s});
        EXPECT_EQ(storedFiles, QStringList{local + u"a.txt"_s});
        TestSupport::clickOn(w->btnConnect);
    }
}

// A folder change the server never answers, a listing, then a change to /y answered after its
// time-out: the late 250 is paired with the unanswered change, but the window asks the server
// where it is, and Send File and Refresh wait for the answer. The path box shows /y and the file
// lands there.
TEST_F(FtpTest, AfterAnUnansweredFolderChangeALateOneShowsTheFolderTheServerNames)
{
    server.folders += {u"/x"_s, u"/y"_s};
    useShortReplyLimit();
    loginAndList();
    useShortReplyLimit(kShortReplyMs);
    selectLocal({{u"a.txt"_s, "a"}});
    env.dialogs.clearLog();
    for (int box = 0; box < 3; ++box)   // two failed folder changes, the late one
        env.dialogs.answerMessage(Platform::Ok);
    server.silentVerbs.insert(u"CWD"_s);
    enterPath(u"/x"_s);
    server.silentVerbs.clear();
    TestSupport::clickOn(w->btnList);
    ASSERT_TRUE(waitListed(u"/"_s));
    server.lateVerbs.insert(u"CWD"_s, kLateMs);
    enterPath(u"/y"_s);
    server.lateVerbs.clear();
    useUsualReplyLimit();
    modFTP::Intervals limits = modFTP::intervals();
    limits.nextStepMs = 500;   // the question comes this long after the late reply
    modFTP::setIntervals(limits);
    bool sendFileWhileAsking = true;   // Send File waits for the server's answer: nothing goes
    whenReady([&] { return log().contains(u"A folder change was answered late: asking the server for its folder"_s); },
              [&] {
                  sendFileWhileAsking = w->btnSendFile->isEnabled();
                  TestSupport::clickOn(w->btnSendFile);
                  TestSupport::clickOn(w->btnList);
              });
    ASSERT_TRUE(within(kStepMs, [&] { return env.dialogs.shown().size() == 3 && idle(); }));
    EXPECT_FALSE(sendFileWhileAsking);
    EXPECT_EQ(countSent(u"STOR"_s), 0);
    EXPECT_EQ(env.dialogs.prompts().last(), u"A folder change was answered late; the server is in /y"_s);
    ASSERT_TRUE(waitListed(u"/y"_s));
    // Nothing was listed before the server named its folder.
    const QStringList asked = server.commands.mid(server.commands.lastIndexOf(u"CWD /y"_s))
                                  .filter(QRegularExpression(u"^(PWD|LIST)"_s));
    EXPECT_EQ(asked.value(0), u"PWD"_s);
    EXPECT_EQ(w->txtRemotePath->text(), u"/y"_s);
    ASSERT_TRUE(upload());
    EXPECT_EQ(server.stored.keys(), QStringList{u"/y/a.txt"_s});
    EXPECT_EQ(storedFiles, QStringList{local + u"a.txt"_s});
    EXPECT_EQ(w->txtRemotePath->text(), u"/y"_s);
}

// TYPE I refused with "451 Local error", at once and after its time-out: that upload stores
// nothing, and the next Send File asks for TYPE I again, so its STOR goes in type I.
TEST_F(FtpTest, ARefusedOrUnansweredTypeIsAskedAgainBeforeTheNextUpload)
{
    for (const bool late : {false, true}) {   // at once first: no time-out may be logged there
        SCOPED_TRACE(late ? "after the time-out" : "at once");
        server.stored.clear();
        storedFiles.clear();
        loginAndList();
        selectLocal({{u"a.txt"_s, "a\r\nb\r\n"}});
        server.replies.insert(u"TYPE"_s, "451 Local error\r\n");
        if (late) {
            useShortReplyLimit(kShortReplyMs);
            server.lateVerbs.insert(u"TYPE"_s, kLateMs);
        }
        ASSERT_TRUE(upload());
        EXPECT_TRUE(server.stored.isEmpty());
        EXPECT_TRUE(storedFiles.isEmpty());
        server.replies.remove(u"TYPE"_s);
        server.lateVerbs.clear();
        useUsualReplyLimit();
        const int types = countSent(u"TYPE I"_s);
        ASSERT_TRUE(upload());
        EXPECT_EQ(countSent(u"TYPE I"_s), types + 1);
        EXPECT_EQ(server.storedInType.value(u"/a.txt"_s), u'I');
        EXPECT_EQ(storedFiles, QStringList{local + u"a.txt"_s});
        TestSupport::clickOn(w->btnConnect);
    }
}

// A listing, a SIZE and a TYPE answered after their time-outs, while the next command waits: the
// late reply is logged as late and completes nothing, and the next command gets its own reply.
TEST_F(FtpTest, ALateReplyCompletesNothingAndTheNextCommandGetsItsOwn)
{
    struct Case {
        const char *verb;                    // answered late
        std::function<void()> giveUp;        // the command that times out
        std::function<bool()> next;          // the command that then waits, and its outcome
    } cases[] = {
        {"LIST", [&] {
             env.dialogs.answerMessage(Platform::Ok);
             TestSupport::clickOn(w->btnList);
         }, [&] { return upload() && server.stored.keys() == QStringList{u"/a.txt"_s}; }},
        {"SIZE", [&] { EXPECT_TRUE(upload()); }, [&] {
             server.stored.clear();
             return upload() && server.stored.keys() == QStringList{u"/a.txt"_s};
         }},
        {"TYPE", [&] { EXPECT_TRUE(upload()); }, [&] {
             server.listings.insert(u"/"_s, "-rw-r--r-- 1 o g 1 Dec 8 18:57 b.txt\r\n");
             TestSupport::clickOn(w->btnList);
             return waitListed(u"/"_s) && remoteNames().contains(u"b.txt"_s);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.verb);
        server.stored.clear();
        server.listings.remove(u"/"_s);
        useShortReplyLimit();
        loginAndList();
        selectLocal({{u"a.txt"_s, "a"}});
        storedFiles.clear();
        useShortReplyLimit(kShortReplyMs);
        server.lateVerbs.insert(QString::fromLatin1(c.verb), kLateMs);
        c.giveUp();
        ASSERT_TRUE(within(kStepMs, [&] { return idle(); }));
        EXPECT_TRUE(log().contains(u"Time out !"_s));
        server.lateVerbs.clear();
        useUsualReplyLimit();
        EXPECT_TRUE(c.next());
        EXPECT_TRUE(log().contains(u"Late reply to "_s + QString::fromLatin1(c.verb) + u", ignored"_s))
            << log().join(u'\n').toStdString();
        EXPECT_EQ(storedFiles.size(), server.stored.isEmpty() ? 0 : 1);
        TestSupport::clickOn(w->btnConnect);
    }
}

// A server slow to answer every command, within the reply limit: the file lands in the folder
// shown and counts once; nothing is late.
TEST_F(FtpTest, AnUploadToASlowServerIsStoredOnceInTheFolderShown)
{
    server.folders.insert(u"/x"_s);
    loginAndList();
    for (const char *verb : {"CWD", "TYPE", "PASV", "STOR", "SIZE", "LIST"})
        server.lateVerbs.insert(QString::fromLatin1(verb), 200);
    enterPath(u"/x"_s);
    ASSERT_TRUE(waitListed(u"/x"_s));
    selectLocal({{u"a.txt"_s, "a"}});
    ASSERT_TRUE(upload());
    ASSERT_TRUE(waitListed(u"/x"_s));
    EXPECT_EQ(server.stored.keys(), QStringList{u"/x/a.txt"_s});
    EXPECT_EQ(storedFiles, QStringList{local + u"a.txt"_s});
    EXPECT_TRUE(log().filter(u"Late reply"_s).isEmpty());
}

// An upload stopped at the user's word (Disconnect or Close, Yes), then the window closed by its
// Close button or the title bar's X before the server has answered: while the STOR is still owed
// its reply, or while the size question is. The error log keeps the stop, with the held size
// unknown.
TEST_F(FtpTest, AStoppedUploadIsRecordedWhenTheWindowGoesBeforeTheServerAnswers)
{
    enum Stop { ByDisconnect, ByClose };
    enum Way { CloseButton, TitleBarX };
    struct Case {
        Stop stop;
        Way way;
        bool duringSize;   // closed once the size question is out, else at once
    } cases[] = {
        {ByDisconnect, CloseButton, false}, {ByDisconnect, TitleBarX, true},
        {ByClose, CloseButton, true}, {ByClose, TitleBarX, false},
    };
    const QByteArray bytes(24 * 1024 * 1024, 'u');
    const QString errorLog = env.programFolder() + u"Error.log"_s;
    for (const Case &c : cases) {
        const std::string name = std::to_string(c.stop) + "/" + std::to_string(c.way) + "/" + std::to_string(c.duringSize);
        if (!w) {
            w = frmFTPClient::instance();
            ASSERT_TRUE(TestSupport::showWindow(w));
        }
        const qsizetype logged = TestSupport::TestEnvironment::readFile(errorLog).size();
        server.commands.clear();
        server.pauseReadingAfterBytes = 64 * 1024;
        server.pauseReadingForMs = 1000;
        server.lateVerbs.insert(u"SIZE"_s, 4000);   // the size answer comes after the window has gone
        loginAndList();
        selectLocal({{u"big.bin"_s, bytes}});
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Yes);
        const auto closeWindow = [&] {
            if (c.way == CloseButton)
                TestSupport::clickOn(w->btnClose);
            else
                w->close();   // the close event the window manager sends for the X
        };
        QTimer sizeAsked;   // looks for the size question from the event loop, not inside a wait
        QObject::connect(&sizeAsked, &QTimer::timeout, w.data(), [&] {
            if (sent(u"SIZE"_s)) {
                sizeAsked.stop();
                closeWindow();
            }
        });
        whenReady([&] { return uploadPaused(); }, [&] {   // inside the upload
            if (c.stop == ByDisconnect)
                TestSupport::clickOn(w->btnConnect);
            else
                TestSupport::clickOn(w->btnClose);
            if (c.duringSize)
                sizeAsked.start(10);
            else
                closeWindow();
        });
        TestSupport::clickOn(w->btnSendFile);
        EXPECT_TRUE(within(kStepMs, [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !w;
        })) << name;
        EXPECT_EQ(env.dialogs.shown().size(), 1) << name;
        const QByteArray record = "Upload stopped: big.bin: the server holds an unknown part of "
                                  + QByteArray::number(bytes.size()) + " bytes";
        const QByteArray written = TestSupport::TestEnvironment::readFile(errorLog).mid(logged);
        EXPECT_TRUE(written.contains(record)) << name << written.toStdString();
        server.lateVerbs.clear();
    }
}
