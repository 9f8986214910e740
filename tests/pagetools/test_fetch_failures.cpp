// The optimizer and the meta-tag editor when their page fetch fails: one box naming the server and
// what happened, the button and the status as before the fetch, and no report or tags made of
// what arrived; and when the window is closed while its page loads: nothing at all.
#include "MetaTagFixture.h"

#include <functional>

#include "support/FailingServers.h"
#include "support/StalledListener.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "pagetools/frmOptimizer.h"
#include "platform/modDSSockLog.h"

using namespace Qt::StringLiterals;
using TestSupport::FailingServer;
using TestSupport::LoopbackServer;

namespace {

class FetchFailures : public MetaTagTest {
protected:
    void SetUp() override
    {
        MetaTagTest::SetUp();
        frmHTTP::setIntervals({10, 300, 600});
    }
    void TearDown() override
    {
        delete frmOptimizer::loadedInstance();
        delete frmHTTP::loadedInstance();
        MetaTagTest::TearDown();
    }
};

} // namespace

TEST_F(FetchFailures, OptimizerRestoresItsButtonAndMakesNoReport)
{
    TestSupport::FailingServers servers;
    frmOptimizer *optimizer = frmOptimizer::instance();
    ASSERT_TRUE(TestSupport::showWindow(optimizer));
    for (const FailingServer &server : servers.all()) {
        SCOPED_TRACE(server.name);
        optimizer->cboSiteURL->setEditText(server.hostPort + u"/shop.htm"_s);
        env.dialogs.answerMessage(Platform::Ok);
        TestSupport::clickOn(optimizer->cmdRenovator);
        TestSupport::expectOneFailureBox(env.dialogs, server, [optimizer] {
            return optimizer->cmdRenovator->text() == u"&Optimizer"_s && optimizer->StatusBar1->panelText(1).isEmpty();
        });
        EXPECT_TRUE(optimizer->cmdRenovator->isEnabled());
    }
    EXPECT_FALSE(QFile::exists(env.programFolder() + u"Optimizer"_s));
    EXPECT_TRUE(env.shellRequests.isEmpty());
}

TEST_F(FetchFailures, MetaTagEditorClearsItsConnectingStatus)
{
    TestSupport::FailingServers servers;
    open();
    for (const FailingServer &server : servers.all()) {
        SCOPED_TRACE(server.name);
        w->cboAddress->setEditText(server.hostPort + u"/x.htm"_s);
        env.dialogs.answerMessage(Platform::Ok);
        QTest::keyClick(w->cboAddress, Qt::Key_Return);
        TestSupport::expectOneFailureBox(env.dialogs, server, [this] { return w->lblStatusBar->text().isEmpty(); });
        EXPECT_TRUE(w->txtTitle->text().isEmpty());
    }
}

// Closing the window that owns a fetch ends the fetch as the optimizer's Cancel does: no box and
// nothing in the error log afterwards, past every deadline the fetch had, whether the server
// never takes the connection, takes it and never answers, answers too slowly ever to finish, or
// refuses the request once the window is gone.
TEST_F(FetchFailures, ClosingTheWindowEndsItsFetch)
{
    myPreference().setTimeOut(1);
    frmHTTP::setIntervals({10, 300, 300, 500});
    TestSupport::StalledListener stalled;
    ASSERT_TRUE(stalled.full());
    LoopbackServer silent;
    silent.neverAnswer();
    LoopbackServer slow;
    slow.setHandler([](QTcpSocket *client, const QByteArray &) {
        client->write("HTTP/1.0 200 OK\r\n");
        LoopbackServer::trickle(client, "X-Wait: 1\r\n", 50, 100);
    });
    LoopbackServer refusing;
    refusing.setHandler([](QTcpSocket *client, const QByteArray &) {
        QTimer::singleShot(100, client, [client] {
            client->write(LoopbackServer::httpReply(503, "busy"));
            client->disconnectFromHost();
        });
    });
    const struct { const char *name; QString hostPort; LoopbackServer *server; int deadlineMs; } servers[] = {
        {"stalled", u"127.0.0.1:"_s + QString::number(stalled.port()), nullptr, 1000},
        {"silent", silent.hostPort(), &silent, 300},
        {"slow", slow.hostPort(), &slow, 500},
        {"refusing", refusing.hostPort(), &refusing, 100},
    };
    for (const bool optimizer : {true, false}) {
        for (const auto &server : servers) {
            SCOPED_TRACE(std::string(server.name) + (optimizer ? " / optimizer" : " / meta-tag editor"));
            QPointer<QWidget> window;
            std::function<void()> closeWindow;
            if (optimizer) {
                frmOptimizer *o = frmOptimizer::instance();
                window = o;
                ASSERT_TRUE(TestSupport::showWindow(o));
                o->cboSiteURL->setEditText(server.hostPort + u"/p.htm"_s);
                closeWindow = [o] { o->close(); };
            } else {
                window = open();
                w->cboAddress->setEditText(server.hostPort + u"/p.htm"_s);
                closeWindow = [this] { TestSupport::clickOn(w->Command1[1]); };
            }
            if (!server.server)
                QTimer::singleShot(100, window, closeWindow);   // during the wait for the connection
            if (optimizer)
                TestSupport::clickOn(frmOptimizer::loadedInstance()->cmdRenovator);
            else
                QTest::keyClick(w->cboAddress, Qt::Key_Return);
            if (server.server) {
                ASSERT_TRUE(server.server->waitForRequests(server.server->requests().size() + 1, 2000));
                closeWindow();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            EXPECT_FALSE(Platform::isBusyPointer());
            QTest::qWait(server.deadlineMs + 200);
            EXPECT_TRUE(env.dialogs.shown().isEmpty()) << env.dialogs.prompts().join(u'|').toStdString();
            EXPECT_EQ(env.readFile(modDSSock::errorLogFile()), QByteArray());
            env.dialogs.clearLog();
        }
    }
    EXPECT_FALSE(QFile::exists(env.programFolder() + u"Optimizer"_s));
}

// One fetch at a time: the window whose fetch another window's ends gets its status and buttons
// back at once, after a box saying its fetch was stopped for the other's, in either order and also
// while its own fetch waits for its connection; the other fetch goes on. A window's second fetch
// of its own replaces its first without a word. The servers stay silent for far longer than every
// wait of the test, and no fetch times out.
TEST_F(FetchFailures, AnotherWindowsFetchStopsThisOneAndGivesItsButtonsBack)
{
    frmHTTP::setIntervals({10, 300, 20000, 40000});
    myPreference().setTimeOut(5);
    TestSupport::StalledListener stalled;
    LoopbackServer silent;
    silent.neverAnswer();
    LoopbackServer pages;
    pages.replyWith(LoopbackServer::httpReply(200, "<html><head><title>Second</title></head></html>"));
    const QString slow = silent.hostPort() + u"/slow.htm"_s;
    const QString unreachable = u"127.0.0.1:"_s + QString::number(stalled.port()) + u"/stalled.htm"_s;
    open();
    frmOptimizer *optimizer = frmOptimizer::instance();
    ASSERT_TRUE(TestSupport::showWindow(optimizer));
    const auto enterInEditor = [this](const QString &address) {
        w->cboAddress->setEditText(address);
        QTest::keyClick(w->cboAddress, Qt::Key_Return);
    };
    const auto runOptimizer = [optimizer](const QString &address) {
        optimizer->cboSiteURL->setEditText(address);
        QTest::keyClick(optimizer->cboSiteURL, Qt::Key_Return);
    };
    const auto stopped = [](const QString &first, const QString &second) -> QString {
        return u"The page fetch of "_s + first + u" was stopped for another window's fetch of "_s + second + u'.';
    };
    const auto editorConnecting = [this] { return w->lblStatusBar->text().startsWith(u"Connecting to "_s); };
    const auto optimizerConnecting = [optimizer] {
        return optimizer->cmdRenovator->text() == u"&Cancel"_s
               && optimizer->StatusBar1->panelText(1).startsWith(u"Connecting to : "_s);
    };
    const auto optimizerIdle = [optimizer] {
        return optimizer->cmdRenovator->text() == u"&Optimizer"_s && optimizer->StatusBar1->panelText(1).isEmpty();
    };

    // The editor first, then the optimizer.
    enterInEditor(slow);
    ASSERT_TRUE(silent.waitForRequests(1, 5000));
    EXPECT_TRUE(editorConnecting());
    env.dialogs.answerMessage(Platform::Ok);
    runOptimizer(silent.hostPort() + u"/other.htm"_s);
    EXPECT_EQ(env.dialogs.prompts(), QStringList{stopped(slow, silent.hostPort() + u"/other.htm"_s)});
    EXPECT_TRUE(w->lblStatusBar->text().isEmpty());
    EXPECT_TRUE(optimizerConnecting());
    EXPECT_TRUE(silent.waitForRequests(2, 5000));

    // The optimizer first, then the editor.
    env.dialogs.clearLog();
    env.dialogs.answerMessage(Platform::Ok);
    enterInEditor(slow);
    EXPECT_EQ(env.dialogs.prompts(), QStringList{stopped(silent.hostPort() + u"/other.htm"_s, slow)});
    EXPECT_TRUE(optimizerIdle());
    EXPECT_TRUE(optimizer->cmdRenovator->isEnabled());
    EXPECT_TRUE(editorConnecting());

    // The optimizer while the editor still waits for its connection.
    if (stalled.full()) {
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        QTimer::singleShot(50, optimizer, [&] { runOptimizer(slow); });
        enterInEditor(unreachable);
        EXPECT_EQ(env.dialogs.prompts(), QStringList{stopped(unreachable, slow)});
        EXPECT_TRUE(w->lblStatusBar->text().isEmpty());
        EXPECT_TRUE(optimizerConnecting());
        env.dialogs.answerMessage(Platform::Ok);
        enterInEditor(slow);
        EXPECT_TRUE(optimizerIdle());
    }

    // The editor's own second fetch replaces its first without a word.
    env.dialogs.clearLog();
    EXPECT_TRUE(editorConnecting());
    enterInEditor(pages.hostPort() + u"/second.htm"_s);
    ASSERT_TRUE(Platform::waitUntil([this] { return w->txtTitle->text() == u"Second"_s; }, 5000));
    EXPECT_TRUE(env.dialogs.shown().isEmpty()) << env.dialogs.prompts().join(u'|').toStdString();
    const QString log = QString::fromLatin1(env.readFile(modDSSock::errorLogFile()));
    EXPECT_FALSE(log.contains(u"did not answer"_s) || log.contains(u"HTTPConnect_Error"_s)) << log.toStdString();
}

// An address typed with characters the request cannot carry, or an https one, is refused with a
// box saying so, nothing is asked for and the window is as before the fetch; "café" is fetched
// as typed.
TEST_F(FetchFailures, AnAddressTheRequestCannotCarryIsRefusedWithABox)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, "<html><head><title>Page</title></head><body>Words here.</body></html>"));
    open();
    frmOptimizer *optimizer = frmOptimizer::instance();
    ASSERT_TRUE(TestSupport::showWindow(optimizer));
    const struct {
        const char *window;
        QComboBox *address;
        std::function<void()> go;
        std::function<QString()> status;
    } windows[] = {
        {"meta-tag editor", w->cboAddress, [this] { QTest::keyClick(w->cboAddress, Qt::Key_Return); },
         [this] { return w->lblStatusBar->text(); }},
        {"optimizer", optimizer->cboSiteURL, [optimizer] { TestSupport::clickOn(optimizer->cmdRenovator); },
         [optimizer] { return optimizer->StatusBar1->panelText(1); }},
    };
    const QString plainHttpOnly = u" is an https address; Velquist reaches pages over plain HTTP only."_s;
    const struct {
        QString typed;          // "%1": the server's host and port
        QByteArray requested;   // none: refused with `box`
        QString box;
    } addresses[] = {
        {u"%1/поиск.htm"_s, {}, u"The request can not hold these characters of the Address: поиск\r\n\r\n"
                                u"Please change them and try again."_s},
        {u"https://%1/s.htm"_s, {}, u"https://%1/s.htm"_s + plainHttpOnly},
        {u"HTTPS://%1/"_s, {}, u"HTTPS://%1/"_s + plainHttpOnly},
        {u"%1/café.htm"_s, "GET /caf\xE9.htm HTTP/1.0\r\n", {}},
        {u"http://%1/https.htm"_s, "GET /https.htm HTTP/1.0\r\n", {}},
    };
    for (const auto &window : windows) {
        for (const auto &address : addresses) {
            const auto filled = [&server](QString text) { return text.replace(u"%1"_s, server.hostPort()); };
            const QString typed = filled(address.typed);
            SCOPED_TRACE(std::string(window.window) + ' ' + typed.toStdString());
            env.dialogs.clearLog();
            const qsizetype requests = server.requests().size();
            QTest::keyClick(window.address, Qt::Key_A, Qt::ControlModifier);
            TestSupport::typeText(window.address, typed);
            if (address.requested.isEmpty())
                env.dialogs.answerMessage(Platform::Ok);
            window.go();
            const QString idle = address.requested.isEmpty() ? QString() : u"Done"_s;
            ASSERT_TRUE(Platform::waitUntil([&] { return window.status() == idle; }, 5000)) << window.status().toStdString();
            if (address.requested.isEmpty()) {
                EXPECT_EQ(env.dialogs.prompts(), QStringList{filled(address.box)});
                EXPECT_EQ(server.requests().size(), requests);
            } else {
                EXPECT_TRUE(env.dialogs.shown().isEmpty());
                ASSERT_EQ(server.requests().size(), requests + 1);
                EXPECT_TRUE(server.requests().constLast().startsWith(address.requested));
            }
            EXPECT_FALSE(Platform::isBusyPointer());
        }
    }
    EXPECT_EQ(optimizer->cmdRenovator->text(), u"&Optimizer"_s);
}

// Every redirect code moves the editor's fetch where it points: the page there is fetched and its
// title shown, never the redirect's own; a move to https is refused with its box, nothing more asked.
TEST_F(FetchFailures, EveryRedirectCodeIsFollowedAndAMoveToHttpsRefused)
{
    LoopbackServer server;
    const QByteArray https = "https://" + server.hostPort().toLatin1();
    server.setHandler([&https](QTcpSocket *client, const QByteArray &request) {
        // "/<code>/<to>" moves to the page, on this server or (to "https") over https.
        const QList<QByteArray> path = request.split(' ').value(1).split('/');
        if (path.size() == 3)
            client->write(LoopbackServer::httpReply(path[1].toInt(), "<title>Moved</title>",
                                                    "Location: " + (path[2] == "https" ? https : QByteArray()) + "/p.htm\r\n"));
        else
            client->write(LoopbackServer::httpReply(200, "<html><head><title>Landed</title></head></html>"));
        client->disconnectFromHost();
    });
    open();
    for (const char *code : {"301", "302", "303", "307", "308"}) {
        for (const bool toHttps : {false, true}) {
            const QString address = server.hostPort() + u'/' + QLatin1String(code) + (toHttps ? u"/https"_s : u"/plain"_s);
            SCOPED_TRACE(address.toStdString());
            env.dialogs.clearLog();
            w->txtTitle->clear();
            const qsizetype before = server.requests().size();
            if (toHttps)
                env.dialogs.answerMessage(Platform::Ok);
            w->cboAddress->setEditText(address);
            QTest::keyClick(w->cboAddress, Qt::Key_Return);
            const QString idle = toHttps ? QString() : u"Done"_s;
            ASSERT_TRUE(Platform::waitUntil([&] { return w->lblStatusBar->text() == idle; }, 5000));
            EXPECT_EQ(server.requests().size() - before, toHttps ? 1 : 2);
            EXPECT_EQ(w->txtTitle->text(), toHttps ? QString() : u"Landed"_s);
            EXPECT_EQ(env.dialogs.prompts(),
                      toHttps ? QStringList{u"The server moved the page to "_s + QString::fromLatin1(https)
                                            + u"/p.htm, an https address; Velquist reaches pages over plain HTTP only."_s}
                              : QStringList());
        }
    }
}

// The window closes under the login question (a timer, as the main window's close): whatever the
// answer, nothing more is sent and no box follows; a Yes still allows the server it named. The
// question is the real box; every box after it is the test's, and fails it.
TEST_F(FetchFailures, ALoginQuestionOutlivedByItsWindowSendsNothing)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(401, "", "WWW-Authenticate: Basic realm=\"x\"\r\n"));
    myPreference().setHTTPUserName(u"u"_s);
    myPreference().setHTTPLogin(u"dTpw"_s);
    const struct {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        QStringList allowed;
    } answers[] = {
        {"Yes", [](QMessageBox &box) { TestSupport::clickOn(box.button(QMessageBox::Yes)); }, {server.hostPort()}},
        {"No", [](QMessageBox &box) { TestSupport::clickOn(box.button(QMessageBox::No)); }, {}},
        {"Esc", [](QMessageBox &box) { TestSupport::pressKey(&box, Qt::Key_Escape); }, {}},
    };
    for (const bool optimizer : {false, true}) {
        for (const auto &a : answers) {
            SCOPED_TRACE(std::string(a.name) + (optimizer ? " / optimizer" : " / meta-tag editor"));
            myPreference().setAuthentication(0);
            myPreference().setAuthenticationHosts({});
            const qsizetype before = server.requests().size();
            env.dialogs.clearLog();
            env.dialogs.uninstall();
            QPointer<QWidget> window;
            if (optimizer) {
                frmOptimizer *o = frmOptimizer::instance();
                window = o;
                ASSERT_TRUE(TestSupport::showWindow(o));
                o->cboSiteURL->setEditText(server.hostPort() + u"/p.htm"_s);
                QTest::keyClick(o->cboSiteURL, Qt::Key_Return);
            } else {
                window = open();
                w->cboAddress->setEditText(server.hostPort() + u"/p.htm"_s);
                QTest::keyClick(w->cboAddress, Qt::Key_Return);
            }
            bool answered = false;
            TestSupport::whenMessageBoxShows([&](QMessageBox &box) {
                QTimer::singleShot(0, window, [&window] { window->close(); });
                EXPECT_TRUE(Platform::waitUntil([&window] { return window.isNull(); }, 2000));
                env.dialogs.install();
                a.answer(box);
                answered = true;
            });
            ASSERT_TRUE(Platform::waitUntil([&] { return answered; }, 5000));
            QTest::qWait(300);
            EXPECT_EQ(server.requests().size(), before + 1);
            EXPECT_FALSE(server.requests().constLast().contains("Authorization"));
            EXPECT_EQ(myPreference().AuthenticationHosts(), a.allowed);
            EXPECT_FALSE(Platform::isBusyPointer());
            EXPECT_TRUE(env.dialogs.shown().isEmpty()) << env.dialogs.prompts().join(u'|').toStdString();
        }
    }
}
