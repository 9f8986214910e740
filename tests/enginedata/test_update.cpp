// The engine data update: five files downloaded and stored whole, straight or through a proxy
// that asks for a login, and the connect failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include "enginedata/UpdateReply.h"
#include "platform/AnsiCodec.h"
#include "support/RefusedPort.h"
#include "support/ReplyLines.h"
#include "support/StalledListener.h"
#include "test_update_fixture.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;

namespace {

// The longest a test waits for a state: the wait ends once it is reached, and a loaded or
// sanitized build may take far longer than an idle one.
constexpr int kSettleMs = 30000;

} // namespace

TEST_F(UpdateTest, FiveFilesAreRequestedOneByOneAndStoredWithOneMoreCrLf)
{
    // Each file comes in another shape a server may give it.
    const QByteArray binary = QByteArray("\x80\x81\xfe\xff\r\n[Arts]\r\n", 14) + "last line without LF";
    answers[1] = [](QTcpSocket *client, int index, const QByteArray &) {   // bare LF, no blank after ":"
        // The length is still announced, counted from this file's own body.
        client->write("HTTP/1.0 200 OK\nContent-Length:" + QByteArray::number(newBody(index).size()) + "\n\n"
                      + newBody(index));
        client->disconnectFromHost();
    };
    answers[2] = [](QTcpSocket *client, int index, const QByteArray &) {   // no length: the close ends it
        client->write("HTTP/1.0 200 OK\r\n\r\n" + newBody(index));
        client->disconnectFromHost();
    };
    // The file must still be stored whole, so the pause must not end the file early.
    answers[3] = [binary](QTcpSocket *client, int, const QByteArray &) {   // a pause longer than Timer2
        client->write(LoopbackServer::httpReply(200, binary).chopped(10));
        QTimer::singleShot(300, client, [client, binary] {
            client->write(binary.right(10));
            client->disconnectFromHost();
        });
    };
    // The connection is never closed by the server; the "EngineUpdateTimer2: Socket Closted - 4"
    // log line below shows the run ended it.
    answers[4] = [](QTcpSocket *client, int index, const QByteArray &) {   // held open: Timer2 ends it
        client->write(LoopbackServer::httpReply(200, newBody(index)));
    };
    ASSERT_TRUE(runUpdate(kSettleMs));

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Requests come in file order, each a plain HTTP/1.0 GET with only Host and Accept, and no
        // file is asked for twice.
        EXPECT_EQ(requests[i], "GET " + clsUpdateEngines::requestPath(i).toLatin1() + " HTTP/1.0\r\nHost: "
                                   + server.hostPort().toLatin1() + "\r\nAccept: */*\r\n\r\n");
        // Each stored file is the body plus one CR LF; file 3 is the binary body.
        EXPECT_EQ(stored(i), (i == 3 ? binary : newBody(i)) + "\r\n") << i;
    }
    // The opener hears exactly once, and of success.
    EXPECT_EQ(reports, QList<bool>{true});
    // "0" after success; a cancelled run leaves "1".
    EXPECT_EQ(setting("Setting", "Download"), u"0"_s);
    EXPECT_TRUE(window->Label1->text().startsWith(u"Engine files have been successfully updated."_s));
    EXPECT_TRUE(window->Label2->isHidden());
    EXPECT_FALSE(window->cmdStart->isEnabled());
    EXPECT_TRUE(errorLog().contains("EngineFileSaved: 4"));
    EXPECT_TRUE(errorLog().contains("EngineUpdateTimer2: Socket Closted - 4"));
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// A login demand at any file: the proxy's login goes to the proxy, the server's only after the
// user allowed it; the file is asked for again and the update ends with the five new files. A
// demand for a login the request carried, or without a stored login, ends with a box.
TEST_F(UpdateTest, ALoginDemandAtAnyFileIsAnsweredAndTheUpdateGoesOn)
{
    // The login the server accepts, in the form it appears after "Basic ".
    const QByteArray login = "dXNlcjpwdw==";
    // Stored: all five new files are stored; Refused: the run ends in the failure state; NotAsked:
    // the user answered No to the question.
    enum Outcome { Stored, Refused, NotAsked };
    struct Case {
        int file;
        bool proxy;
        int answer;             // the question's answer; 0: no question expected
        QByteArray storedLogin;
        bool acceptsLogin;      // the server takes the stored login
        Outcome outcome;
        const char *box;        // the box shown instead of the question, or nothing
    };
    // Three cases for each file: the server's demand answered Yes, answered No, and the proxy's
    // demand, which asks no question; then three refusals at file 2.
    QList<Case> cases;
    for (int file = 0; file < clsUpdateEngines::kFileCount; ++file) {
        cases.append({file, false, Platform::Yes, login, true, Stored, nullptr});
        cases.append({file, false, Platform::No, login, true, NotAsked, nullptr});
        cases.append({file, true, 0, login, true, Stored, nullptr});
    }
    // A stored login the server never takes: after Yes the file is asked for again with it,
    // refused again, and a box follows.
    cases.append({2, false, Platform::Yes, "d3Jvbmc=", false, Refused, "Error: Authentication Required"});
    cases.append({2, true, 0, "d3Jvbmc=", false, Refused, "Error: Proxy Authentication Required"});
    // With no stored login nothing can be sent, so a box comes instead of the question.
    cases.append({2, false, 0, "", true, Refused, "Your server or proxy require authentication"});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.file) + (c.proxy ? " proxy" : " server") + " answer " + std::to_string(c.answer)
                     + (c.box ? c.box : ""));
        // Each case starts a fresh run, so answers and state from the previous case are gone.
        freshRun();
        LoopbackServer lone;   // a fresh server counts this case's requests alone
        if (c.proxy) {
            qputenv("VELQUIST_VENDOR_HOST", "www.vendor.example");
            myPreference().setAccessType(2);
            myPreference().setProxy(u"127.0.0.1"_s);
            myPreference().setPort(int(lone.port()));
        } else {
            qputenv("VELQUIST_VENDOR_HOST", lone.hostPort().toUtf8());
            myPreference().setAccessType(0);
        }
        // Any login state from the previous case is cleared, both in the preference and in the
        // stored setting, so no request carries a login until the demand.
        myPreference().setAuthentication(0);
        myPreference().setAuthenticationHosts({});
        Platform::saveSetting(u"Velquist"_s, u"Preference"_s, u"Authentication"_s, u"0"_s);
        myPreference().setHTTPLogin(QString::fromLatin1(c.storedLogin));
        // The header that carries the login: Proxy-Authorization through the proxy, Authorization
        // straight to the server.
        const QByteArray loginField = c.proxy ? "Proxy-Authorization: Basic " : "Authorization: Basic ";
        lone.setHandler([&](QTcpSocket *client, const QByteArray &request) {
            const int index = fileIndexOf(request);
            const bool carriesLogin = request.contains(QByteArray(loginField + login + "\r\n"));
            // Every other file is answered whole; the demanded file too, once it comes with the
            // right login and the server takes it.
            if (index != c.file || (carriesLogin && c.acceptsLogin))
                return answerWhole(client, index, request);
            // 407 is the proxy's demand, 401 the server's.
            client->write(LoopbackServer::httpReply(c.proxy ? 407 : 401, "login please"));
            client->disconnectFromHost();
        });
        newWindow();
        // The question's answer is queued before the box's Ok, the order in which they are shown.
        if (c.answer != 0)
            env.dialogs.answerMessage(c.answer);
        if (c.box)
            env.dialogs.answerMessage(Platform::Ok);
        ASSERT_TRUE(runUpdate(kSettleMs));

        const QList<QByteArray> requests = lone.requests();
        // Traced for file 2: Stored asks files 0, 1, 2, 2 again, 3, 4, that is 6; NotAsked, or
        // Refused with no login, stops after file 2 with 3 requests; Refused with a stored login
        // adds the retry, 4.
        const int asked = c.outcome == Stored ? 6 : c.file + (c.outcome == Refused && !c.storedLogin.isEmpty() ? 2 : 1);
        ASSERT_EQ(requests.size(), asked);
        for (int i = 0; i < requests.size(); ++i) {
            // Every request from the one after the demand on carries the login, and only that one.
            const bool afterDemand = i > c.file;
            EXPECT_EQ(requests[i].contains(QByteArray(loginField + c.storedLogin + "\r\n")),
                      afterDemand && !c.storedLogin.isEmpty()) << i;
            EXPECT_EQ(requests[i].contains("Authorization"), afterDemand && !c.storedLogin.isEmpty()) << i;
            // Up to the demand the request index is the file index; after it each file is one
            // behind, since the demanded file was asked for twice.
            EXPECT_EQ(fileIndexOf(requests[i]), i <= c.file ? i : i - 1) << i;
        }
        QStringList prompts;
        for (const auto &shown : env.dialogs.shown())
            prompts.append(shown.prompt);
        // One prompt for the question when one is expected, and one for the box when there is one.
        ASSERT_EQ(prompts.size(), (c.answer != 0 ? 1 : 0) + (c.box ? 1 : 0));
        if (c.answer != 0) {
            EXPECT_TRUE(prompts[0].startsWith(lone.hostPort() + u" asks for a login."_s)) << prompts[0].toStdString();
        }
        if (c.box) {
            EXPECT_TRUE(prompts.last().startsWith(QString::fromLatin1(c.box))) << prompts.last().toStdString();
        }
        if (c.outcome == Stored) {
            EXPECT_EQ(reports, QList<bool>{true});
            for (int i = 0; i < clsUpdateEngines::kFileCount; ++i)
                EXPECT_EQ(stored(i), newBody(i) + "\r\n") << i;
        } else {
            expectFailureState();
            expectOldFiles();
        }
        // "0" when the user said No or no login was stored; otherwise the demand's status, 407 or
        // 401, even when the login was then refused.
        EXPECT_EQ(setting("Preference", "Authentication"),
                  c.outcome == NotAsked || c.storedLogin.isEmpty() ? u"0"_s : c.proxy ? u"407"_s : u"401"_s);
        env.dialogs.clearLog();
    }
}

TEST_F(UpdateTest, AnotherStatusAfterAnAnsweredLoginDemandFailsWithoutABox)
{
    myPreference().setHTTPLogin(u"dXNlcjpwdw=="_s);
    // Shared with the answer by reference, so the first request gets 401 and the retry 404.
    int demands = 0;
    answers[0] = [&demands](QTcpSocket *client, int, const QByteArray &) {
        client->write(LoopbackServer::httpReply(++demands == 1 ? 401 : 404, "no"));
        client->disconnectFromHost();
    };
    // Only the login question is answered; the 404 after it must show no box, which the single
    // shown dialog checks.
    env.dialogs.answerMessage(Platform::Yes);
    ASSERT_TRUE(runUpdate(kSettleMs));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_TRUE(errorLog().contains("StatusCode:404"));
    expectFailureState();
    expectOldFiles();
}

// The start of a refused reply goes into the log as its own bytes, whatever the code page.
TEST_F(UpdateTest, ARefusedReplyIsLoggedAsItsBytes)
{
    const QByteArray body = "\xCE\xF8\xE8\xE1\xEA\xE0 \x80\x99";   // "Ошибка" and two more in Windows-1251
    // The run is repeated under two code pages, and the log must hold the same bytes under both.
    for (const int page : {1252, 1251}) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(Platform::setCodePage(page));
        // The log files are closed before the log is removed, so each page starts with an empty
        // log.
        modDSSock::closeLogFiles();
        QFile::remove(modDSSock::errorLogFile());
        freshRun();
        answers[0] = [body](QTcpSocket *client, int, const QByteArray &) {
            client->write(LoopbackServer::httpReply(404, body));
            client->disconnectFromHost();
        };
        EXPECT_TRUE(runUpdate());
        EXPECT_TRUE(errorLog().contains("StatusCode:404"));
        // The body's bytes must appear unchanged.
        EXPECT_TRUE(errorLog().contains(body)) << errorLog().constData();
        expectFailureState();
    }
}

TEST_F(UpdateTest, AFailedConnectEndsInTheFailureStateAndACancelledOneInNothingMore)
{
    clsUpdateEngines::setIntervals({5, 200, 1, 700});
    TestSupport::StalledListener stalled;
    // The stalled cases rely on connects to this listener never completing, so the test stops
    // unless it reports itself full.
    ASSERT_TRUE(stalled.full());
    const TestSupport::RefusedPort refused;
    const QByteArray refusedHost = refused.hostPort().toUtf8();
    const QByteArray stalledHost = "127.0.0.1:" + QByteArray::number(stalled.port());
    struct Case {
        const char *name;
        QByteArray host;
        bool cancelDuringWait;
        QString reason;
    };
    // A refused connect and a stalled one each end in the failure state with their reason in
    // Label1; a cancel while waiting ends in the cancelled state with no reason.
    const Case cases[] = {
        {"refused", refusedHost, false, QString::fromLatin1(refusedHost) + u" refused the connection"_s},
        {"stalled", stalledHost, false, u"no connection to "_s + QString::fromLatin1(stalledHost) + u" within 1 seconds (time-out)."_s},
        {"cancelled while waiting", stalledHost, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("VELQUIST_VENDOR_HOST", c.host);
        modDSSock::closeLogFiles();
        QFile::remove(modDSSock::errorLogFile());
        freshRun();
        // The timer is tied to the window, so it does not fire once the window is gone.
        if (c.cancelDuringWait)
            QTimer::singleShot(100, window, [this] { TestSupport::clickOn(window->cmdClose); });
        ASSERT_TRUE(runUpdate(kSettleMs));
        if (c.cancelDuringWait) {
            expectCancelledState();
        } else {
            expectFailureState();
            EXPECT_TRUE(window->Label1->text().contains(c.reason)) << window->Label1->text().toStdString();
        }
        EXPECT_EQ(errorLog().contains("ConnectErr:127.0.0.1 - "), !c.cancelDuringWait);
        // Nothing of a cancelled run goes on after its wait.
        Platform::waitUntil([] { return false; }, c.cancelDuringWait ? 1300 : 0);
        // Even a cancelled run reports once, and false.
        EXPECT_EQ(reports, QList<bool>{false});
        for (int i = 0; i < clsUpdateEngines::kFileCount; ++i)
            EXPECT_EQ(stored(i), oldBytes(i));
    }
}

// Cancel while a file's body comes, and in the pause after a file was stored beside its target:
// nothing more is asked for and every old file stays.
TEST_F(UpdateTest, CancelAtAnyFileKeepsEveryOldFileAndAsksForNothingMore)
{
    // The intervals here leave room to cancel between files.
    clsUpdateEngines::setIntervals({300, 200, 2, 700});
    for (int file = 0; file < clsUpdateEngines::kFileCount; ++file) {
        for (const bool inBody : {true, false}) {
            SCOPED_TRACE(std::to_string(file) + (inBody ? " in the body" : " after the file"));
            freshRun();
            // The header announces 100 bytes but only 10 come, so the run stays inside this file's
            // body with the progress bar at 10.
            if (inBody) {
                answers[file] = [](QTcpSocket *client, int, const QByteArray &) {
                    client->write("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
                };
            }
            const qsizetype before = server.requests().size();
            TestSupport::clickOn(window->cmdStart);
            ASSERT_TRUE(Platform::waitUntil([&] {
                const bool atFile = window->run().currentFile() == file;
                // Without a held body the default answers are used, and the wait catches the run
                // between files right after this one.
                return inBody ? atFile && window->ProgressBar1->value() == 10 : atFile && window->run().betweenFiles();
            }, kSettleMs));
            TestSupport::clickOn(window->cmdClose);
            // A plain 400 ms wait, so any request a cancel failed to stop would have reached the
            // server.
            Platform::waitUntil([] { return false; }, 400);
            // Files 0 up to this one were asked for, and nothing after the cancel.
            EXPECT_EQ(server.requests().size() - before, file + 1);
            expectCancelledState();
            // The Download setting stays "1" after a cancel.
            EXPECT_EQ(setting("Setting", "Download"), u"1"_s);
        }
    }
}

TEST_F(UpdateTest, AFileThatCannotBeWrittenFailsAndKeepsEveryOldFile)
{
    QFile::remove(clsUpdateEngines::targetPath(2));
    ASSERT_TRUE(QDir().mkpath(clsUpdateEngines::targetPath(2)));   // a folder where top.vqs should go
    ASSERT_TRUE(runUpdate(kSettleMs));
    expectFailureState();
    // File 2 was removed for this test, so only the other four are checked for their old bytes.
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(stored(i), oldBytes(i)) << i;
    EXPECT_TRUE(window->Label1->text().contains(u"could not be written"_s));
    EXPECT_TRUE(errorLog().contains("saveEngineData: "));
}

TEST_F(UpdateTest, ClosingTheWindowDuringARunDropsTheFileUnderWayAndTheNextWindowIsFresh)
{
    // Headers and "part" are sent and the connection is held open, so the window closes in the
    // middle of file 0's body.
    answers[0] = [](QTcpSocket *client, int, const QByteArray &) { client->write("HTTP/1.0 200 OK\r\n\r\npart"); };
    TestSupport::clickOn(window->cmdStart);
    ASSERT_TRUE(server.waitForRequests(1, kSettleMs));
    Platform::waitUntil([] { return false; }, 50);
    window->close();
    // The window is gone once the pointer to it is null.
    EXPECT_TRUE(Platform::waitUntil([this] { return window.isNull(); }, kSettleMs));
    EXPECT_EQ(stored(0), oldBytes(0));
    // A new window starts from its first texts, not from the closed run's.
    EXPECT_EQ(frmUpdateEngines::instance()->cmdClose->text(), u"&Close"_s);
    EXPECT_TRUE(frmUpdateEngines::instance()->Label1->text().startsWith(u"This will update"_s));
    // Deleted so the second part starts from a new window.
    delete frmUpdateEngines::instance();

    // Closed while it waits for a connection that does not come.
    TestSupport::StalledListener stalled;
    ASSERT_TRUE(stalled.full());
    qputenv("VELQUIST_VENDOR_HOST", "127.0.0.1:" + QByteArray::number(stalled.port()));
    freshRun();
    // Start is clicked at once, and the window is closed 100 ms later, while the connect can still
    // not complete.
    QTimer::singleShot(0, window, [this] { TestSupport::clickOn(window->cmdStart); });
    QTimer::singleShot(100, window, [this] { window->close(); });
    EXPECT_TRUE(Platform::waitUntil([this] { return window.isNull(); }, kSettleMs));
}

TEST(UpdateReplyTest, ContentLengthIsReadWholeAndLimited)
{
    struct Case {
        const char *line;
        bool fails;
        qint64 length;
    };
    // Traced: the name is matched in any case and blanks around the value are dropped; a negative
    // value, an exponent, or 268435457 fails, while 268435456 is taken; "X-Content-Length" is not
    // the header, so no length is set, read as -1 here.
    const Case cases[] = {
        {"Content-Length:1234\r\n", false, 1234},   {"content-length:  12 \n", false, 12},
        {"Content-Length: 0\r\n", false, 0},        {"Content-Length: -1\r\n", true, 0},
        {"Content-Length: 1e3\r\n", true, 0},       {"Content-Length: 268435457\r\n", true, 0},
        {"Content-Length: 268435456\r\n", false, 268435456}, {"X-Content-Length: 5\r\n", false, -1},
    };
    for (const Case &c : cases) {
        UpdateReply reply;
        // The status line comes first, so the line under test is read as a header line.
        reply.headerLine(u"HTTP/1.0 200 OK\r\n"_s);
        const bool failed = reply.headerLine(QString::fromLatin1(c.line)) == UpdateReply::Step::Failed;
        EXPECT_EQ(failed, c.fails) << c.line;
        if (!c.fails) {
            EXPECT_EQ(reply.contentLength().value_or(-1), c.length) << c.line;
        }
    }
}

TEST(UpdateReplyTest, BytesPastTheLengthAreNotStoredAndProgressFollowsTheCount)
{
    QByteArray sink;
    UpdateReply reply;
    // The sink keeps every byte the reply passes on and reports each write as done.
    reply.setSink([&sink](QByteArrayView bytes) {
        sink += bytes.toByteArray();
        return true;
    });
    for (const char *line : {"HTTP/1.1 200 OK\r\n", "Content-Length: 4\r\n", "\r\n"})
        reply.headerLine(QString::fromLatin1(line));
    // With a length the bar's maximum is that length, here 4.
    EXPECT_EQ(reply.progressMaximum(), 4);
    reply.bodyBytes("ab");
    EXPECT_EQ(reply.progressValue(), 2);
    EXPECT_FALSE(reply.completeAt(0));
    // Only "cd" fits inside the 4 announced bytes; "EXTRA" must not reach the sink.
    reply.bodyBytes("cdEXTRA");
    EXPECT_EQ(sink, "abcd");
    EXPECT_TRUE(reply.lengthReached() && reply.completeAt(0));
    // A connection broken after the last announced byte leaves the file whole.
    EXPECT_TRUE(reply.completeAt(7));

    UpdateReply noLength;
    // A bare LF ends the header just as CR LF does.
    for (const char *line : {"HTTP/1.0 200 OK\r\n", "\n"})
        noLength.headerLine(QString::fromLatin1(line));
    noLength.bodyBytes("body");
    // Without a length the bar's maximum is 100, and 4 body bytes show as 50.
    EXPECT_EQ(noLength.progressMaximum(), 100);
    EXPECT_EQ(noLength.progressValue(), 50);
    EXPECT_FALSE(noLength.lengthReached());
    // With no length an orderly close counts as complete.
    EXPECT_TRUE(noLength.completeAt(0));
}

// What the reader says of a reply whose connection closes at each point; without Content-Length
// only the content checks can tell whether the body is the file.
TEST(UpdateReplyTest, HowAReplyEndsAtEachClose)
{
    using State = HttpReplyReader::State;
    const struct {
        const char *name;
        QByteArray reply;
        State orderly;
        State broken;   // the connection ended by an error
        bool complete;
    } cases[] = {
        {"before any byte", "", State::NoReply, State::NoReply, false},
        {"no status line", "[Engine]\r\n", State::NoStatusLine, State::NoStatusLine, false},
        {"inside the header", "HTTP/1.0 200 OK\r\nContent-Le", State::HeaderCut, State::HeaderCut, false},
        {"inside the body with a length", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\n[Engine]", State::BodyCut,
         State::BodyCut, false},
        {"at the length", "HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\n[Engine]", State::Whole, State::Whole, true},
        {"without a length", "HTTP/1.0 200 OK\r\n\r\n[Engine]", State::EndedByClose, State::BodyCut, true},
        {"an error page", "HTTP/1.0 404 x\r\n\r\ngone", State::EndedByClose, State::BodyCut, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateReply reply;
        // Header lines go to headerLine until the header ends, the rest to bodyBytes.
        for (const QByteArray &line : TestSupport::replyLines(c.reply)) {
            if (reply.readingHeader())
                reply.headerLine(QString::fromLatin1(line));
            else
                reply.bodyBytes(line);
        }
        // 0 is an orderly close and the other code a broken one; they differ only once the body
        // has no length: an orderly close ends it, a broken one leaves it cut.
        EXPECT_EQ(reply.endsAs(0), c.orderly);
        EXPECT_EQ(reply.endsAs(10053), c.broken);
        EXPECT_EQ(reply.completeAt(0), c.complete);
    }
}

TEST_F(UpdateTest, TheReminderGoesAndTheOpenerHearsOnlyOnceTheFifthFileIsStored)
{
    QPointer<QTcpSocket> last;
    // A body with no length, held open; the pointer turns null if the socket is destroyed.
    answers[4] = [&last](QTcpSocket *client, int, const QByteArray &) {
        client->write("HTTP/1.0 200 OK\r\n\r\n" + newBody(4));
        last = client;
    };
    TestSupport::clickOn(window->cmdStart);
    ASSERT_TRUE(Platform::waitUntil([&last] { return !last.isNull(); }, kSettleMs));
    // A short wait so the body has arrived before the target is swapped.
    Platform::waitUntil([] { return false; }, 100);
    // The fifth file cannot take its place: a folder stands there now.
    QFile::remove(clsUpdateEngines::targetPath(4));
    ASSERT_TRUE(QDir().mkpath(clsUpdateEngines::targetPath(4)));
    // Closing the connection ends the body without a length, and storing the fifth file then
    // fails.
    last->disconnectFromHost();
    ASSERT_TRUE(Platform::waitUntil([this] { return !running(); }, kSettleMs));
    expectFailureState();
    // A run whose fifth file could not be stored never reports success, and Download stays "1".
    EXPECT_FALSE(reports.contains(true));
    EXPECT_EQ(setting("Setting", "Download"), u"1"_s);
}

TEST_F(UpdateTest, TheProgressBarCountsOnlyABodyBeingStored)
{
    // A 404 with a 4000-byte body: that body must not move the progress bar.
    answers[1] = [](QTcpSocket *client, int, const QByteArray &) {
        client->write(LoopbackServer::httpReply(404, QByteArray(4000, 'x')));
        client->disconnectFromHost();
    };
    QList<int> shown;
    QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged, window,
                     [this, &shown](int value) { shown.append(value * 100 / qMax(1, window->ProgressBar1->maximum())); });
    ASSERT_TRUE(runUpdate(kSettleMs));
    expectFailureState();
    EXPECT_EQ(window->ProgressBar1->value(), 0);
    // Only the first file, stored before the 404, reaches 100; the bar ends at 0 after the
    // failure.
    EXPECT_EQ(shown.count(100), 1) << "only the stored first file fills the bar";
}
