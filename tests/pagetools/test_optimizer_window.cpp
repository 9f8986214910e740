// The optimizer window: local files and fetched pages from servers on 127.0.0.1, the messages of
// its checks, a report that cannot be written, Cancel in the connect wait and in the reply, a
// refused connection and the address history.
#include "CappedBoxes.h"
#include "support/DeclaredPages.h"
#include "support/LoopbackServer.h"
#include "support/RefusedPort.h"
#include "support/StalledListener.h"
#include "support/TestEnvironment.h"
#include "support/UserInput.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "pagetools/frmOptimizer.h"
#include "platform/AnsiCodec.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "support/FailingWrites.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;
using TestSupport::TestEnvironment;

namespace {

// Upper bound in milliseconds for each waitUntil and waitForRequests below. Each wait is for a
// fetch, a shell request or a box that arrives from the event loop.
constexpr int kWaitMs = 8000;
// The page used by both the local and the fetched cases. It has a title and a keywords meta, so
// the report has a title row and keyword rows to match.
const QByteArray kPage = "<html><head><title>Boots</title><meta name=\"keywords\" content=\"boots,shoes\">"
                         "</head><body>boots and shoes</body></html>";

// Each test starts with the optimizer window shown and short fetch settings. Each ends with both
// the optimizer and HTTP windows deleted, so no fetch, pointer state or queued call carries over
// into the next test.
class OptimizerWindow : public TestSupport::VelquistTest {
protected:
    void SetUp() override
    {
        // A short timeout for the refused and failing fetches. The Cancel test raises it so that
        // its wait can only end on the click.
        myPreference().setTimeOut(2);
        myPreference().setAccessType(0);
        frmHTTP::setIntervals({10, 300, 600});
        // instance() gives the one optimizer window, creating it if none is loaded. The later
        // instance() calls in the history test rely on this.
        window = frmOptimizer::instance();
        EXPECT_TRUE(TestSupport::showWindow(window));
    }
    void TearDown() override
    {
        // loadedInstance() is null once the window has gone, as the history test checks after
        // close. Deleting null does nothing, so TearDown is harmless when a test already closed
        // the window.
        delete frmOptimizer::loadedInstance();
        delete frmHTTP::loadedInstance();
        // The busy pointer is process-wide. A test that stops mid-fetch would otherwise leave the
        // hourglass set for the next test.
        Platform::setBusyPointer(false);
        // Calls still queued by the deleted windows are dropped, so none can run against a later
        // test's window.
        TestEnvironment::dropQueuedCalls();
    }
    // Types the address and clicks the button, the same path a user takes. For a local file the
    // report is done when clickOn returns. A fetch goes on in the event loop with the button
    // reading Cancel.
    void run(const QString &address)
    {
        window->cboSiteURL->setEditText(address);
        TestSupport::clickOn(window->cmdRenovator);
    }
    // The button's caption is its state: "&Optimizer" when idle and "&Cancel" while a fetch runs.
    QString caption() const { return window->cmdRenovator->text(); }
    // Panel 1 holds "Connecting to : ..." during a fetch and "Done" after a report. It is empty
    // after a cancel or a failed fetch.
    QString status() const { return window->StatusBar1->panelText(1); }
    QString optimizerFolder() const { return env.programFolder() + u"Optimizer/"_s; }
    // Reads one numbered entry of the Optimizer section of the history file. Key 1 holds the most
    // recent address and key 2 the one before it.
    QString history(int key) const
    {
        return modCommon::readINIValue(modCommon::historyFile(), u"Optimizer"_s, QString::number(key));
    }

    // A QPointer, so a window that deletes itself reads as null here rather than dangling.
    QPointer<frmOptimizer> window;
};

} // namespace

TEST_F(OptimizerWindow, LocalPageIsReportedAndOpened)
{
    // The space in the folder name checks that the report's link writes it as %20.
    const QString file = env.programFolder() + u"my site/index.htm"_s;
    TestEnvironment::writeFile(file, kPage);
    run(file);
    // A local report is named after the file alone, without its folder, with ".html" appended.
    const QString report = optimizerFolder() + u"index.htm.html"_s;
    // The report is opened exactly once, and no other shell request is made.
    EXPECT_EQ(env.shellRequests, QStringList({u"open:"_s + report}));
    EXPECT_TRUE(TestEnvironment::readFile(report).contains(QByteArray("Website: <a href=" + file.toUtf8().replace(" ", "%20"))));
    EXPECT_EQ(window->StatusBar1->panelText(1), u"Done"_s);
    EXPECT_EQ(caption(), u"&Optimizer"_s);
    EXPECT_TRUE(window->cmdRenovator->isEnabled());
    EXPECT_FALSE(Platform::isBusyPointer());
    EXPECT_EQ(window->cboSiteURL->count(), 0);   // local paths are not remembered
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    // No box of this window is capped (the page tools' capped boxes all go through CappedBoxes).
    EXPECT_TRUE(CappedBoxes::cappedBoxesOf(window).isEmpty());
}

// Each bad address gets its boxes in order and no report. No case gets as far as creating the
// Optimizer folder.
TEST_F(OptimizerWindow, ChecksBeforeAReport)
{
    TestEnvironment::writeFile(env.programFolder() + u"empty.htm"_s, QByteArray());
    // One byte over kMaxPageChars. The size error comes first, then the same no-document box as
    // the empty file.
    TestEnvironment::writeFile(env.programFolder() + u"huge.htm"_s, QByteArray(frmHTTP::kMaxPageChars + 1, 'x'));
    const QString noDocument = u"No document found from HTML file, please check your HTML file and try again."_s;
    const struct { QString address; QStringList prompts; } cases[] = {
        {QString(), {u"Please enter your web site URL or a valid local HTML file you want to process and try again."_s}},
        {env.programFolder() + u"missing.htm"_s,
         {u"Invalid path or file name for your local HTML file, please open a valid HTML file and try again."_s}},
        {env.programFolder() + u"empty.htm"_s, {noDocument}},
        {env.programFolder() + u"huge.htm"_s,
         {u"getFileData_Error: The file is larger than 8388608 bytes: "_s + env.programFolder() + u"huge.htm"_s,
          noDocument}},
    };
    for (const auto &c : cases) {
        env.dialogs.clearLog();
        // One Ok is queued per expected prompt. A box with no queued answer fails the test, so the
        // prompt count is checked as well.
        for (qsizetype i = 0; i < c.prompts.size(); ++i)
            env.dialogs.answerMessage(Platform::Ok);
        window->cboSiteURL->setEditText(c.address);
        // Enter in the address box runs as the button does.
        QTest::keyClick(window->cboSiteURL, Qt::Key_Return);
        // The address is streamed so that a failing case names itself.
        EXPECT_EQ(env.dialogs.prompts(), c.prompts) << c.address.toStdString();
    }
    EXPECT_TRUE(env.shellRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(optimizerFolder()));
    EXPECT_EQ(caption(), u"&Optimizer"_s);
}

// Two ways a report write can fail. Each shows a single "Optimizer Error" box whose prompt starts
// with "Module: Optimizer", opens nothing and leaves the button idle.
TEST_F(OptimizerWindow, AReportThatCannotBeWrittenIsReportedAndNotOpened)
{
    const QString file = env.programFolder() + u"index.htm"_s;
    TestEnvironment::writeFile(file, kPage);
    const struct { bool folderIsAFile; QString reason; } cases[] = {
        {false, u"The report could not be written: "_s + optimizerFolder() + u"index.htm.html"_s},
        {true, u"The folder could not be created: "_s + env.programFolder() + u"Optimizer"_s},
    };
    for (const auto &c : cases) {
        env.dialogs.clearLog();
        // Declared inside the loop, so it is constructed and destroyed once per case.
        TestSupport::FailingWrites failing;
        if (c.folderIsAFile) {
            // Replaces the folder with an empty file of the same name, so creating the folder
            // fails. The temporary QFile closes as it is destroyed at the end of the statement.
            QDir(optimizerFolder()).removeRecursively();
            QFile(env.programFolder() + u"Optimizer"_s).open(QIODevice::WriteOnly);
        }
        env.dialogs.answerMessage(Platform::Ok);
        run(file);
        ASSERT_EQ(env.dialogs.shown().size(), 1);
        EXPECT_EQ(env.dialogs.shown()[0].prompt, u"Module: Optimizer\r\n"_s + c.reason);
        EXPECT_EQ(env.dialogs.shown()[0].title, u"Optimizer Error"_s);
        EXPECT_TRUE(env.shellRequests.isEmpty());
        EXPECT_EQ(caption(), u"&Optimizer"_s);
        EXPECT_FALSE(Platform::isBusyPointer());
        // After a failed write the status must not claim success.
        EXPECT_NE(window->StatusBar1->panelText(1), u"Done"_s);
    }
}

TEST_F(OptimizerWindow, FetchedPageIsReportedAndItsAddressRemembered)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kPage));
    const QString address = server.hostPort() + u"/shop/list.htm"_s;
    run(address);
    // Right after the click the fetch has started but not finished. The button reads Cancel, the
    // status names the address, and the address is already first in the history box, unlike a
    // local path.
    EXPECT_EQ(caption(), u"&Cancel"_s);
    EXPECT_EQ(window->StatusBar1->panelText(1), u"Connecting to : "_s + address + u" ...."_s);
    EXPECT_EQ(window->cboSiteURL->itemText(0), address);
    ASSERT_TRUE(Platform::waitUntil([this] { return !env.shellRequests.isEmpty(); }, kWaitMs));
    const QString report = optimizerFolder() + server.hostPort() + u"_shop_list.htm.html"_s;
    EXPECT_EQ(env.shellRequests, QStringList({u"open:"_s + report}));
    // The title row shows the escaped tag, then the title in blue.
    EXPECT_TRUE(TestEnvironment::readFile(report).contains("&lt;TITLE&gt;</font><font FACE=Arial SIZE=2 COLOR=#0000ff>Boots"));
    EXPECT_EQ(caption(), u"&Optimizer"_s);
    EXPECT_TRUE(window->cmdRenovator->isEnabled());
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(OptimizerWindow, CancelInTheConnectWaitAndInTheReplyMakesNoReport)
{
    TestSupport::StalledListener stalled;
    // The stalled listener must be full for the connect to hang. Otherwise the Cancel below would
    // not land in the connect wait.
    ASSERT_TRUE(stalled.full());
    myPreference().setTimeOut(20);
    // The click is queued 100 ms ahead because run() does not return while the connect waits. It
    // has to arrive from the event loop inside that wait.
    QTimer::singleShot(100, window, [this] { TestSupport::clickOn(window->cmdRenovator); });
    const qint64 start = Platform::tickCount();
    run(u"127.0.0.1:"_s + QString::number(stalled.port()) + u"/"_s);
    // Returning in under 5000 ms shows the click, not the raised timeout, ended the wait.
    EXPECT_LT(Platform::tickCount() - start, 5000);
    EXPECT_EQ(caption(), u"&Optimizer"_s);
    EXPECT_EQ(status(), QString());

    LoopbackServer silent;
    // The second half: the connect succeeds but no reply ever comes, so the window sits in the
    // reply wait.
    silent.neverAnswer();
    run(silent.hostPort() + u"/"_s);
    // Waiting for the request to arrive makes the Cancel land in the reply wait rather than in the
    // connect.
    ASSERT_TRUE(silent.waitForRequests(1, kWaitMs));
    // Over the button the hourglass gives way to the arrow, so that the user can cancel.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A move to (2,2) inside the button, as the mouse arrives over it.
    QApplication::sendEvent(window->cmdRenovator, &move);
    EXPECT_FALSE(Platform::isBusyPointer());
    EXPECT_TRUE(status().startsWith(u"Connecting to : "_s));
    // A click on the button now cancels. Caption and status are reset before clickOn returns.
    TestSupport::clickOn(window->cmdRenovator);
    EXPECT_EQ(caption(), u"&Optimizer"_s);
    EXPECT_EQ(status(), QString());
    // Waits longer than any interval set in SetUp, so a late reply or timer would have had time to
    // open a report or a box.
    QTest::qWait(900);
    EXPECT_TRUE(env.shellRequests.isEmpty());
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(OptimizerWindow, RefusedConnectionRestoresTheButton)
{
    TestSupport::RefusedPort refused;
    env.dialogs.answerMessage(Platform::Ok);
    // Nothing listens on this port. The connect error comes back as one queued-Ok box.
    run(refused.hostPort() + u"/"_s);
    EXPECT_TRUE(env.dialogs.prompts().value(0).startsWith(u"HTTPConnect_Error: "_s));
    EXPECT_EQ(caption(), u"&Optimizer"_s);
    EXPECT_EQ(status(), QString());
    // The failed connect leaves the same window loaded rather than deleting it.
    EXPECT_EQ(frmOptimizer::loadedInstance(), window.data());
}

// An error status is the fetch's to report; the button waits for a click, which finds no fetch.
TEST_F(OptimizerWindow, ErrorStatusRestoresTheButton)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(404, "gone"));
    env.dialogs.answerMessage(Platform::Ok);
    run(server.hostPort() + u"/"_s);
    // The 404 box comes from the fetch later, so the test waits for it to show.
    ASSERT_TRUE(Platform::waitUntil([this] { return !env.dialogs.shown().isEmpty(); }, kWaitMs));
    // The prompt is "URL not found.", a CRLF, then the address that was fetched.
    EXPECT_EQ(env.dialogs.prompts(), QStringList({u"URL not found.\r\n"_s + server.hostPort() + u'/'}));
    EXPECT_EQ(caption(), u"&Optimizer"_s);
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(env.shellRequests.isEmpty());
}

// Closed by the user, or released with deleteLater as the main window's close does: the history
// is stored either way, and the next open loads it afresh.
TEST_F(OptimizerWindow, HistoryIsSavedWhenTheWindowGoes)
{
    // The first pass closes the window and the second releases it with deleteLater. Each pass adds
    // its own address, so key 1 shows which pass saved last.
    for (const bool closedByUser : {true, false}) {
        const QString address = closedByUser ? u"www.one.example"_s : u"www.two.example"_s;
        // In the second pass this opens a new window, which loads the history the first pass
        // stored.
        frmOptimizer *open = frmOptimizer::instance();
        modCommon::addHistory(open->cboSiteURL, address);
        if (closedByUser) {
            open->close();
            // close() drops the loaded instance at once, before any deferred delete runs.
            EXPECT_EQ(frmOptimizer::loadedInstance(), nullptr);
        } else {
            open->deleteLater();
        }
        // Runs the pending deferred deletes, so the history is stored before it is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(history(1), address);
    }
    // The first pass's address has moved down to key 2.
    EXPECT_EQ(history(2), u"www.one.example"_s);
    // A third window loads both stored entries but leaves its edit text empty.
    EXPECT_EQ(frmOptimizer::instance()->cboSiteURL->count(), 2);
    EXPECT_TRUE(frmOptimizer::instance()->cboSiteURL->currentText().isEmpty());
}

// The report counts and measures the page's letters and shows them: a page served as UTF-8 (its
// Content-Type comes before its own declaration), an undeclared UTF-8 file, and a code page file
// as ever.
TEST_F(OptimizerWindow, TheReportCountsAndShowsThePagesLetters)
{
    const QByteArray row = "</font></td><td align=center><font FACE=Arial SIZE=2 COLOR=#000000>";
    // The references the report is expected to write for the second word of the two UTF-8 cases.
    const QByteArray moscow = "&#1052;&#1086;&#1089;&#1082;&#1074;&#1072;";
    // A case with a header is served over HTTP with that header. A case without one is read as a
    // local file.
    const struct { QByteArray page; const char *header; } cases[] = {
        {"<html><head><meta charset=windows-1252><title>Caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0</title>"
         "<meta name=keywords content=\"caf\xC3\xA9,\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\"></head>"
         "<body>caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0</body></html>",
         "Content-Type: text/html; charset=utf-8\r\n"},
        {"<html><head><title>Caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0</title>"
         "<meta name=keywords content=\"caf\xC3\xA9,\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\"></head>"
         "<body>caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0</body></html>",
         nullptr},
        {"<html><head><title>Caf\xE9 Moskva</title><meta name=keywords content=\"caf\xE9,Moskva\"></head>"
         "<body>caf\xE9 caf\xE9 caf\xE9 Moskva</body></html>",
         nullptr},
    };
    LoopbackServer server;
    for (const auto &c : cases) {
        env.shellRequests.clear();
        QString address = env.programFolder() + u"page.htm"_s;
        // The file is written for every case. For a served case the address is then switched to
        // the server's URL.
        TestEnvironment::writeFile(address, c.page);
        if (c.header) {
            server.replyWith(LoopbackServer::httpReply(200, c.page, c.header));
            address = server.hostPort() + u"/page.htm"_s;
        }
        run(address);
        ASSERT_TRUE(Platform::waitUntil([this] { return !env.shellRequests.isEmpty(); }, kWaitMs));
        // mid(5) strips the "open:" prefix, leaving the report's path.
        const QByteArray report = TestEnvironment::readFile(env.shellRequests.value(0).mid(5));
        // Only the code-page case has the plain word. The others expect its references.
        const QByteArray second = c.page.contains("Moskva") ? QByteArray("Moskva") : moscow;
        // In the code-page case the title is 11 bytes and 11 letters. The UTF-8 cases must give
        // the same 11, so the title is measured in letters, not bytes.
        EXPECT_TRUE(report.contains("The title tag is 11 characters long")) << c.page.data();
        EXPECT_TRUE(report.contains("The keywords are 11 characters long")) << c.page.data();
        EXPECT_TRUE(report.contains(QByteArray("Caf\xE9 " + second))) << c.page.data();
        // The first keyword appears three times in each body, so its row must end in the count 3.
        EXPECT_TRUE(report.contains(QByteArray("caf\xE9" + row + "3<"))) << c.page.data();
        EXPECT_TRUE(report.contains(QByteArray(second + row + "1<"))) << c.page.data();
    }
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// Pages of five other encodings are measured and counted by their letters; keywords match every
// letter without regard to case ("École école ÉCOLE", "Москва москва МОСКВА").
TEST_F(OptimizerWindow, TheReportCountsTheLettersOfEveryEncodingWithoutRegardToCase)
{
    const QString row = u"</font></td><td align=center><font FACE=Arial SIZE=2 COLOR=#000000>"_s;
    struct Case {
        QByteArray page;
        QString title;
        QStringList keywords;
    };
    std::vector<Case> cases;
    // Each declared page supplies its letters as both its title and its one keyword.
    for (const TestSupport::DeclaredPage &page : TestSupport::kDeclaredPages)
        cases.push_back({TestSupport::declaredPage(page), page.letters, {page.letters}});
    cases.push_back({"<html><head><meta charset=utf-8><title>Caf\xC3\xA9</title>"
                     "<meta name=keywords content=\"\xC3\xA9" "cole,\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\"></head><body>"
                     "\xC3\x89" "cole \xC3\xA9" "cole \xC3\x89" "COLE \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 "
                     "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90</body></html>",
                     u"Caf\u00E9"_s, {u"\u00E9cole"_s, u"\u041C\u043E\u0441\u043A\u0432\u0430"_s}});
    for (const Case &c : cases) {
        env.shellRequests.clear();
        const QString address = env.programFolder() + u"page.htm"_s;
        TestEnvironment::writeFile(address, c.page);
        run(address);
        ASSERT_TRUE(Platform::waitUntil([this] { return !env.shellRequests.isEmpty(); }, kWaitMs));
        // The report is read back through the same code page it is written in, so letters compare
        // as text.
        const QString report = Platform::fromAnsi(TestEnvironment::readFile(env.shellRequests.value(0).mid(5)));
        // The title as the report writes it. toAnsiHtml keeps characters that have a byte and
        // writes the others as references, and the result is read back like the report.
        const QString shown = Platform::fromAnsi(Platform::toAnsiHtml(c.title));
        // size() counts UTF-16 units, the same measure the report is expected to give.
        EXPECT_TRUE(report.contains(u"The title tag is "_s + QString::number(c.title.size()) + u" characters long"_s)) << c.page.data();
        EXPECT_TRUE(report.contains(u"&lt;TITLE&gt;</font><font FACE=Arial SIZE=2 COLOR=#0000ff>"_s + shown)) << c.page.data();
        for (const QString &keyword : c.keywords)
            EXPECT_TRUE(report.contains(Platform::fromAnsi(Platform::toAnsiHtml(keyword)) + row + u"3<"_s)) << c.page.data();
    }
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}
