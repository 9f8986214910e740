// A fetch that fails in the news window and the engine builder's form fetch: one box naming the
// server and what happened, the window usable again, and no page made of what arrived.
#include "support/FailingServers.h"
#include "support/UserInput.h"
#include "support/LoopbackServer.h"
#include "sitedata/MainObjectFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "enginedata/frmEngineBuilder.h"
#include "enginedata/frmNews.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/SettingsStore.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using TestSupport::FailingServers;

namespace {

class FetchFailures : public MainObjectTest {
protected:
    void SetUp() override
    {
        MainObjectTest::SetUp();
        // A short timeout and short frmHTTP intervals keep each failing server's attempt within
        // the waits that expectOneFailureBox makes.
        myPreference().setTimeOut(2);
        frmHTTP::setIntervals({10, 300, 600});
    }
    // Messages are accepted first, so no leftover box can block the windows as they close. The
    // windows and frmHTTP go before the queued calls are dropped, so nothing queued during a test
    // carries into the next one.
    void TearDown() override
    {
        env.dialogs.acceptAllMessages();
        delete frmNews::loadedInstance();
        if (frmEngineBuilder *open = frmEngineBuilder::loadedInstance())
            open->close();
        delete frmHTTP::loadedInstance();
        TestSupport::TestEnvironment::dropQueuedCalls();
        Platform::setBusyPointer(false);
        MainObjectTest::TearDown();
    }
};

} // namespace

TEST_F(FetchFailures, NewsCheckShowsTheStoredMessageAgain)
{
    // This is set to 0 before the window is made, so the only fetch is the one each click starts.
    Platform::saveSetting(u"Velquist"_s, u"News"_s, u"CheckNewMsgAtOpen"_s, u"0"_s);
    // This is the stored news that every failed fetch must leave showing.
    env.writeFile(frmNews::newsFile(), "[News]\r\nTitle=Older news\r\nDate=2026-11-01\r\nMessage=Old message\r\n");
    FailingServers servers;
    frmNews *news = frmNews::instance();
    ASSERT_TRUE(TestSupport::showWindow(news));
    for (const TestSupport::FailingServer &server : servers.all()) {
        SCOPED_TRACE(server.name);
        // The news fetch goes to whatever host and port this variable holds, so each pass aims it
        // at the next failing server.
        qputenv("VELQUIST_VENDOR_HOST", server.hostPort.toUtf8());
        // The answer is queued before the click, so the failure box is closed as soon as it shows
        // and the click returns.
        env.dialogs.answerMessage(Platform::Ok);
        TestSupport::clickOn(news->cmdNewMessage);
        // The lambda is the sign that the window is usable again: the button is enabled once more
        // after the box.
        TestSupport::expectOneFailureBox(env.dialogs, server, [news] { return news->cmdNewMessage->isEnabled(); });
        EXPECT_EQ(news->lblTitle->text(), u"Older news"_s);
        // The trailing line break is part of the message as multiLineText reads it back, so "Old
        // message" alone would not match.
        EXPECT_EQ(modCommon::multiLineText(news->txtMessage), u"Old message\r\n"_s);
    }
}

TEST_F(FetchFailures, EngineBuilderFormFetchClearsItsStatus)
{
    FailingServers servers;
    frmEngineBuilder *builder = frmEngineBuilder::instance();
    ASSERT_TRUE(TestSupport::showWindow(builder));
    // The log is cleared after the window opens, so only the boxes from the fetches count.
    env.dialogs.clearLog();
    for (const TestSupport::FailingServer &server : servers.all()) {
        SCOPED_TRACE(server.name);
        // Each pass points the form fetch at one failing server's host and port.
        builder->txtSubmitURL->setText(server.hostPort + u"/add.html"_s);
        env.dialogs.answerMessage(Platform::Ok);
        TestSupport::clickOn(builder->cmdGetSource);
        // This pass counts as done only when status panel 1 is empty again, so no "fetching" text
        // is left behind.
        TestSupport::expectOneFailureBox(env.dialogs, server, [builder] { return builder->StatusBar1->panelText(1).isEmpty(); });
        // An empty source box shows that no page was built from whatever partial reply came in.
        EXPECT_TRUE(builder->txtSource->toPlainText().isEmpty());
    }
}

// A submit URL typed with characters the request cannot carry, or an https one, is refused with a
// box saying so and nothing is asked for; "café" is fetched as typed and its form shown.
TEST_F(FetchFailures, EngineBuilderRefusesAnAddressTheRequestCannotCarry)
{
    TestSupport::LoopbackServer server;
    server.replyWith(TestSupport::LoopbackServer::httpReply(200, "<form action=/add><input name=url></form>"));
    frmEngineBuilder *builder = frmEngineBuilder::instance();
    ASSERT_TRUE(TestSupport::showWindow(builder));
    // An empty `requested` marks a case that must be refused. Its `box` then holds the exact
    // prompt, with the same "%1" filled in.
    const struct {
        QString typed;          // "%1": the server's host and port
        QByteArray requested;   // none: refused with `box`
        QString box;
    } cases[] = {
        {u"%1/поиск.htm"_s, {}, u"The request can not hold these characters of the Address: поиск\r\n\r\n"
                                u"Please change them and try again."_s},
        {u"https://%1/add.htm"_s, {}, u"https://%1/add.htm is an https address; Velquist reaches pages over plain HTTP only."_s},
        {u"%1/café.htm"_s, "GET /caf\xE9.htm HTTP/1.0\r\n", {}},
    };
    const auto filled = [&server](QString text) { return text.replace(u"%1"_s, server.hostPort()); };
    for (const auto &c : cases) {
        SCOPED_TRACE(filled(c.typed).toStdString());
        env.dialogs.clearLog();
        builder->txtSource->clear();
        // Ctrl+A selects the previous pass's address, so the typed text replaces it instead of
        // adding to it.
        QTest::keyClick(builder->txtSubmitURL, Qt::Key_A, Qt::ControlModifier);
        TestSupport::typeText(builder->txtSubmitURL, filled(c.typed));
        // An answer is queued only when a box is expected. In the fetch case no box may appear at
        // all.
        if (c.requested.isEmpty())
            env.dialogs.answerMessage(Platform::Ok);
        TestSupport::clickOn(builder->cmdGetSource);
        if (c.requested.isEmpty()) {
            EXPECT_EQ(env.dialogs.prompts(), QStringList{filled(c.box)});
            EXPECT_EQ(server.requests().size(), 0);
        } else {
            // The fetch case can only be checked once the source box has filled, with a limit of
            // 5000.
            ASSERT_TRUE(Platform::waitUntil([builder] { return !builder->txtSource->toPlainText().isEmpty(); }, 5000));
            EXPECT_TRUE(env.dialogs.shown().isEmpty());
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_TRUE(server.requests()[0].startsWith(c.requested));
        }
        // In both outcomes the status panel is cleared and the busy pointer is off.
        EXPECT_TRUE(builder->StatusBar1->panelText(1).isEmpty());
        EXPECT_FALSE(Platform::isBusyPointer());
    }
}
