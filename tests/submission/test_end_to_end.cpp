// A whole run: 3 URLs of one web site to 40 engines on 9 connections against servers on
// 127.0.0.1, direct and through a proxy.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>

#include "platform/Folders.h"
#include "SubmitFixture.h"
#include "core/modCommon.h"
#include "platform/EventLoop.h"
#include "platform/TextFile.h"
#include "submission/SubmitHttp.h"
#include "submission/SubmitScheduler.h"
#include "support/ExpectedFile.h"
#include "support/LoopbackServer.h"
#include "support/RefusedPort.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;

namespace {

// Engine n behaves by n % 8; every behaviour is in each round of nine.
enum Behaviour { Fine, Missing, Broken, Refused, Silent, Cut, Huge, FinePost };

// For example, engine 11 gives 11 % 8 = 3, which is Refused. Engines 1 to 40 give each behaviour
// exactly five times.
Behaviour behaviourOf(int n)
{
    return Behaviour(n % 8);
}

// The status the run must record for an engine of that behaviour. The -1 fallback is not reached
// for the eight enum values.
int expectedStatus(Behaviour behaviour)
{
    switch (behaviour) {
    case Fine: case FinePost: case Huge: return SubmitHttp::kSuccess;
    case Missing: return SubmitHttp::kFailed;
    case Broken: return SubmitHttp::kServerFailure;
    case Refused: return SubmitHttp::kServerError;
    case Silent: return SubmitHttp::kSubmissionTimeout;
    case Cut: return SubmitHttp::kFailed;   // closed before its Content-Length: no whole reply
    }
    return -1;
}

// The digit right after "/b" in the request's path selects the reply, so "/b4/add" gives Silent. A
// silent engine gets neither a reply nor a close and waits out the timeout. Cut promises 500 body
// bytes but sends fewer and then closes. Huge sends a 5 MiB body that still counts as success.
void answer(QTcpSocket *client, const QByteArray &request)
{
    const qsizetype at = request.indexOf("/b") + 2;
    const Behaviour behaviour = Behaviour(request.mid(at, 1).toInt());
    switch (behaviour) {
    case Silent:
        return;
    case Missing: client->write(LoopbackServer::httpReply(404, "no\r\n")); break;
    case Broken: client->write(LoopbackServer::httpReply(500, "down\r\n")); break;
    case Cut: client->write("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\nonly a part\r\n"); break;
    case Huge: client->write(LoopbackServer::httpReply(200, QByteArray(5 * 1024 * 1024, 'z'))); break;
    default: client->write(LoopbackServer::httpReply(200, "thanks\r\n")); break;
    }
    client->disconnectFromHost();
}

// The report pages and failed-engine list of a run are also kept whole in data/expected.
QString expectedPath(bool direct, const QString &name)
{
    // The direct and proxy runs keep separate expected files, told apart by the prefix, for
    // example end_to_end_proxy_fail.eng.
    return QStringLiteral(VELQUIST_TEST_DATA_DIR "/expected/end_to_end_") + (direct ? u"direct_"_s : u"proxy_"_s) + name;
}

class EndToEnd : public TestSupport::VelquistTest {
protected:
    // Nine connections serve 120 requests, so sockets must be reused across engines and URLs. Each
    // of the three rows pairs a URL with the same site file.
    void SetUp() override
    {
        server.setHandler(answer);
        settings.Connections = 9;
        // Roomy enough that a loaded machine (sanitizers, parallel tests) still answers in time;
        // only the silent engines wait it out.
        settings.TimeOut = 3;
        const QStringList urls = {u"http://shop.example/"_s, u"http://shop.example/a.html"_s,
                                  u"http://shop.example/b.htm?x=1"_s};
        siteFile = SubmitTest::writeSiteFile(env.programFolder() + u"Shop.vqs"_s,
                                             "Title=Shoe Shop\r\nKeyword=shoes\r\nCompany=Lee & Co\r\n", urls);
        for (const QString &url : urls)
            rows.append({url, siteFile});
    }
    // Engine n's action: direct ones name the server's port, proxied ones a host of their own.
    void addEngines(bool direct)
    {
        // Names are zero-padded, Engine01 to Engine40. Through the proxy, every host is
        // e<n>.example and the server answers as the proxy. The Refused path /b3 then falls to the
        // default reply and succeeds. Even n and FinePost use POST and the rest use GET. The path
        // carries the behaviour digit that answer() reads.
        for (int n = 1; n <= 40; ++n) {
            const Behaviour behaviour = behaviourOf(n);
            const QString name = u"Engine%1"_s.arg(n, 2, 10, QChar(u'0'));
            const int port = behaviour == Refused ? refused.port() : server.port();
            const QString host = direct ? u"127.0.0.1:%1"_s.arg(port) : u"e%1.example"_s.arg(n);
            const QString method = (behaviour == FinePost || n % 2 == 0) ? u"POST"_s : u"GET"_s;
            engines.add(name, u"t=<title>&k=<keyword>&u=<url>&n="_s + name, method,
                        u"http://"_s + host + u"/b%1/add"_s.arg(int(behaviour)));
            names << name;
        }
    }
    void runAll()
    {
        // Each urlReported advances urlOfRequest. Statuses that arrive later are therefore filed
        // under the next URL, which holds only if every request of a URL ends before that URL's
        // report. The wait gives up after 90 seconds.
        clsSubmit submit(settings, engines.lookup());
        submit.setEngineNames(names);
        SubmitScheduler scheduler(submit);
        scheduler.loadSockets(settings.Connections);
        int urlOfRequest = 0;
        QObject::connect(&scheduler, &SubmitScheduler::urlReported, &scheduler,
                         [&](int, const QString &path) { reports << path; ++urlOfRequest; });
        QObject::connect(&scheduler, &SubmitScheduler::requestEnded, &scheduler, [&](int, int k, int status) {
            statuses[urlOfRequest][submit.engine(k).Name] = status;
        });
        ASSERT_TRUE(scheduler.StartSubmit(rows));
        ASSERT_TRUE(Platform::waitUntil([&] { return !scheduler.isRunning(); }, 90000));
    }
    QByteArray expectedRequest(int n, int url) const
    {
        // The lookup uses the lowercase name, while the request data uses the stored Name. The URL
        // is percent-encoded and the title's space becomes '+', as in "Shoe+Shop".
        const clsEngines &engine = engines.byName.at(u"engine%1"_s.arg(n, 2, 10, QChar(u'0')));
        const QStringList encodedUrls = {u"http%3A%2F%2Fshop.example%2F"_s, u"http%3A%2F%2Fshop.example%2Fa.html"_s,
                                         u"http%3A%2F%2Fshop.example%2Fb.htm%3Fx%3D1"_s};
        const QString data = u"t=Shoe+Shop&k=shoes&u="_s + encodedUrls.at(url) + u"&n="_s + engine.Name;
        return SubmitHttp::buildRequest(engine.Method, engine.Action, data, settings).text.toLatin1();
    }
    void checkRun(const QList<QByteArray> &seen, bool direct)
    {
        // Every request but the refused ones reached the server once, byte for byte.
        QMultiMap<QByteArray, int> received;
        // The multimap counts identical requests, so each expected request must have arrived
        // exactly once. Direct refused engines are skipped because they never reach the server.
        for (const QByteArray &request : seen)
            received.insert(request, 1);
        int expectedCount = 0;
        for (int url = 0; url < 3; ++url) {
            for (int n = 1; n <= 40; ++n) {
                if (direct && behaviourOf(n) == Refused)
                    continue;
                QByteArray request = expectedRequest(n, url);
                if (request.startsWith("POST"))
                    request.chop(2);   // the server keeps Content-Length bytes of the body
                EXPECT_EQ(received.count(request), 1) << request.constData();
                ++expectedCount;
            }
        }
        // For example, the direct run expects 3 × 35 = 105 requests, since engines 3, 11, 19, 27
        // and 35 are refused. The proxy run expects 120. An equal total rules out extra requests.
        EXPECT_EQ(seen.size(), expectedCount);

        ASSERT_EQ(reports.size(), 3);
        for (int url = 0; url < 3; ++url) {
            const QString page = Platform::readTextFile(reports.at(url)).value_or(QString());
            int failures = 0;
            for (int n = 1; n <= 40; ++n) {
                const QString name = u"Engine%1"_s.arg(n, 2, 10, QChar(u'0'));
                int status = expectedStatus(behaviourOf(n));
                // Engine numbers stay the same in both runs, so only the expected status of the
                // refused ones changes.
                if (!direct && behaviourOf(n) == Refused)
                    status = SubmitHttp::kSuccess;   // through the proxy it is an ordinary engine
                EXPECT_EQ(statuses[url].value(name), status) << name.toStdString();
                if (status != SubmitHttp::kSuccess) {
                    ++failures;
                    // Each failed engine's row must show its status text as the cell right after
                    // its name.
                    EXPECT_TRUE(page.contains(u". "_s + name + u"</font></td><td><font face=arial size=2>"_s
                                              + SubmitHttp::statusText(status) + u"</font></td></tr>"_s));
                }
            }
            // The company name "Lee & Co" from the site file must appear HTML-escaped. The page
            // must have one row per engine, and the failure count must be shown. The site file's
            // Report section must store this page's path under ReportFile1 to ReportFile3.
            EXPECT_TRUE(page.contains(u"<td  width= 420><font face=arial size=2>Lee &amp; Co</font>"_s));
            EXPECT_EQ(page.count(u"<tr tr bgcolor"_s), 40);
            EXPECT_TRUE(page.contains(u"%1. "_s.arg(failures)));
            EXPECT_EQ(Platform::pathFromStored(modCommon::readINIValue(siteFile, u"Report"_s, u"ReportFile%1"_s.arg(url + 1))), reports.at(url));
            EXPECT_TRUE(TestSupport::matchesExpectedFile(
                SubmitTest::withFixedDate(TestSupport::TestEnvironment::readFile(reports.at(url))),
                expectedPath(direct, u"report%1.html"_s.arg(url + 1))));
        }
        EXPECT_TRUE(TestSupport::matchesExpectedFile(TestSupport::TestEnvironment::readFile(clsSubmit::failFile()),
                                                     expectedPath(direct, u"fail.eng"_s)));
        // Failed engines are listed once each in engine order. There are 25 in the direct run (n %
        // 8 from 1 to 5) and 20 through the proxy.
        const QStringList failed = Platform::splitLines(Platform::readTextFile(clsSubmit::failFile()).value_or(QString()));
        QStringList expectedFailed;
        for (int n = 1; n <= 40; ++n) {
            const Behaviour behaviour = behaviourOf(n);
            if (expectedStatus(behaviour) != SubmitHttp::kSuccess && (direct || behaviour != Refused))
                expectedFailed << u"Engine%1"_s.arg(n, 2, 10, QChar(u'0'));
        }
        EXPECT_EQ(failed, expectedFailed);
    }

    LoopbackServer server;
    TestSupport::RefusedPort refused;
    SubmitSettings settings;
    SubmitTest::EngineTable engines;
    QStringList names;
    QString siteFile;
    QList<SubmitScheduler::UrlRow> rows;
    QStringList reports;
    QMap<int, QMap<QString, int>> statuses;
};

} // namespace

// One request per connection means no connection carried two requests.
TEST_F(EndToEnd, DirectRunOfThreeUrlsToFortyEngines)
{
    addEngines(true);
    runAll();
    checkRun(server.requests(), true);
    EXPECT_EQ(server.connectionCount(), server.requests().size());
}

// The server port doubles as the proxy port, so it receives every request. Each must carry the
// stored HTTPLogin value in a Proxy-Authorization line.
TEST_F(EndToEnd, ProxyRunCarriesTheLoginOnlyToTheProxy)
{
    settings.AccessType = 2;
    settings.Proxy = u"127.0.0.1"_s;
    settings.Port = server.port();
    settings.Authentication = 407;
    settings.HTTPLogin = u"dXNlcjpwdw=="_s;
    addEngines(false);
    runAll();
    checkRun(server.requests(), false);
    for (const QByteArray &request : server.requests())
        EXPECT_TRUE(request.contains("\r\nProxy-Authorization: Basic dXNlcjpwdw==\r\n"));
}
