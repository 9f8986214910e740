/*
 * GoogleTest cases drive the submission window through its four tabs: site selection, summary, URL
 * rows with live connections, and reports. The SubmitWindow fixture writes site files and a
 * project list into the test program folder. Its proxy settings send every engine request to a
 * loopback server, whose handler each test sets to answer, fail or stay silent. Helpers click
 * controls on their own tab and read rows and report pages back, so most tests follow the same
 * order: open, tick sites, Next, Start, Submit, then wait for "Submission done !". Message boxes
 * are answered in advance through env.dialogs, and the tests then check the log of the boxes
 * shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/QTest>

#include "SubmitFixture.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/TextFile.h"
#include "submission/SubmitScheduler.h"
#include "submission/frmSubmit.h"
#include "support/LoopbackServer.h"
#include "support/UserInput.h"
#include "support/FailingWrites.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;

namespace {

// Fixture shared by the window tests; each test gets fresh files, settings, an empty engine table
// and a new loopback server.
class SubmitWindow : public TestSupport::VelquistTest {
protected:
    // Two projects use the same file name "Shop.vqs" in different folders, so a site can only be
    // found by the pair of project and name.
    void SetUp() override
    {
        const QString folder = env.programFolder();
        // The empty string between the two URLs is the gap that the tests later expect to be
        // skipped, so this site counts two URLs.
        SubmitTest::writeSiteFile(folder + u"a/Shop.vqs"_s, "Title=Shop\r\n",
                                  {u"http://shop.example/"_s, QString(), u"http://shop.example/b.html"_s});
        SubmitTest::writeSiteFile(folder + u"b/Shop.vqs"_s, "Title=Other shop\r\n", {u"http://shop.example/"_s});
        // A site whose count is zero; the tests expect it to be listed but never tickable.
        TestSupport::TestEnvironment::writeFile(folder + u"b/Empty.vqs"_s, "[Web Site Info]\r\nLastURL=0\r\n");
        // The count value has letters after its digit; the tests expect this site to be listed,
        // ticked and to give its one URL.
        TestSupport::TestEnvironment::writeFile(folder + u"b/Odd.vqs"_s,
                                                "[Web Site Info]\r\nLastURL=1abc\r\n[URL]\r\nURL1=http://odd.example/\r\n");
        // Beside the usable entries, the list holds a nameless entry that points to a file that is
        // never written, and a section header broken across two lines; the load test expects only
        // four rows from all of it.
        projectList = folder + u"project.vqj"_s;
        const QByteArray a = (folder + u"a/"_s).toUtf8();
        const QByteArray b = (folder + u"b/"_s).toUtf8();
        TestSupport::TestEnvironment::writeFile(projectList,
            "[Alpha]\r\nLast=2\r\n1=Shop|" + a + "Shop.vqs\r\n2=|" + a + "Nameless.vqs\r\n"
            "[\r\n]\r\n"
            "[Beta]\r\nDescription=\r\nLast=3\r\n1=Shop|" + b + "Shop.vqs\r\n2=Empty|" + b + "Empty.vqs\r\n"
            "3=Odd|" + b + "Odd.vqs\r\n");
        // A one-second time-out keeps silent engines from stalling a run for long.
        settings.TimeOut = 1;
        settings.AccessType = 2;
        // The proxy points at the loopback server, so every engine host, whatever its name,
        // reaches this one server.
        settings.Proxy = u"127.0.0.1"_s;
        settings.Port = server.port();
        // The default reply is a plain 200, so an engine counts as succeeded unless a test
        // installs its own handler.
        server.replyWith(LoopbackServer::httpReply(200, "ok\r\n"));
    }
    // Builds a fresh run and window on each call, so a test that deletes the window can open
    // another one with changed settings or engines.
    frmSubmit *open()
    {
        // The run takes the settings as they are at this moment, so a test has to change settings
        // before it calls open.
        auto run = std::make_unique<clsSubmit>(settings, engines.lookup());
        // The window owns the run. The lambda hands over the current `selected` list each time it
        // is asked, so a change to `selected` after open is seen at the next Start.
        window = new frmSubmit(std::move(run), &mainWindow, [this] { return selected; }, projectList);
        EXPECT_TRUE(TestSupport::showWindow(window));
        return window;
    }
    void click(QWidget *control) { TestSupport::clickOnPage(window->SSTab1, control); }
    // A click on the row's tick box at the row's left edge.
    void tick(QTreeWidgetItem *row)
    {
        QTreeWidget *list = window->lsvSiteSelection;
        const QPoint at = TestSupport::rowPoint(list, row);
        // Clicks the middle of the tick box: with a 13-pixel indicator this is 6 + 4 = 10 pixels
        // right of the row's left edge, at the row's vertical middle.
        const int boxMiddle = list->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4;
        TestSupport::clickAt(list->viewport(), QPoint(list->visualItemRect(row).left() + boxMiddle, at.y()));
    }
    // Adds engines named e1, e2 and so on, each with its own host, and selects them all. The
    // two-character names are what the request handler at the failed-engine test relies on.
    void addEngines(int count)
    {
        for (int n = 1; n <= count; ++n) {
            const QString name = u"e%1"_s.arg(n);
            engines.add(name, u"u=<url>"_s, u"GET"_s, u"http://"_s + name + u".example/add"_s);
            selected << name;
        }
    }
    // Finds a row by name (column 0) and project (column 1); it returns null when no row matches,
    // and tick then receives that null.
    QTreeWidgetItem *site(const QString &project, const QString &name)
    {
        for (int r = 0; r < window->lsvSiteSelection->topLevelItemCount(); ++r) {
            QTreeWidgetItem *row = window->lsvSiteSelection->topLevelItem(r);
            if (row->text(0) == name && row->text(1) == project)
                return row;
        }
        return nullptr;
    }
    // Only that site ticked, then Next and Start: the URL tab with its rows.
    void startWith(const QString &project, const QString &name)
    {
        // Two clicks on the select-all box leave every site unticked, whatever the load ticked.
        click(window->chkSelectAll);
        click(window->chkSelectAll);
        tick(site(project, name));
        click(window->cmdNext);
        click(window->cmdStart);
    }
    // Column 2 of the report list holds each URL's result line, such as "Finish: 3 succeeded, 0
    // failed".
    QStringList results() const
    {
        QStringList texts;
        for (int r = 0; r < window->lsvReport->topLevelItemCount(); ++r)
            texts << window->lsvReport->topLevelItem(r)->text(2);
        return texts;
    }
    // The row's tag holds the path of its report page; a file that can't be read gives an empty
    // string, so the contains checks on it fail.
    QString reportOfRow(int r) const
    {
        return Platform::readTextFile(Platform::itemTag(window->lsvReport->topLevelItem(r))).value_or(QString());
    }
    // The engine's row in the report page with its status.
    static QString reportRow(int n, const QString &engine, const QString &status)
    {
        // arg(n) fills %1 first, and the two-string arg then fills %2 with the engine and %3 with
        // the status, giving the HTML cells of one engine line of a report page.
        return u"%1. %2</font></td><td><font face=arial size=2>%3</font>"_s.arg(n).arg(engine, status);
    }
    // The window is held by a QPointer, so a test that already deleted it leaves a null here, and
    // this delete does nothing.
    void TearDown() override { delete window; }

    // Declared first, so it is destroyed after the window and the run that still talk to it.
    LoopbackServer server;
    QWidget mainWindow;
    SubmitSettings settings;
    SubmitTest::EngineTable engines;
    // The engine names the window receives through the callback given in open.
    QStringList selected;
    QString projectList;
    QPointer<frmSubmit> window;
};

} // namespace

// Opening the window disables the main window and keeps the submission window on top; closing it
// enables the main window again.
TEST_F(SubmitWindow, LoadListsEverySiteKeyedByFileAndDisablesTheMainWindow)
{
    open();
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(window->lsvSiteSelection->topLevelItemCount(), 4);
    ASSERT_TRUE(site(u"Alpha"_s, u"Shop"_s));
    ASSERT_TRUE(site(u"Beta"_s, u"Shop"_s));
    EXPECT_EQ(site(u"Alpha"_s, u"Shop"_s)->checkState(0), Qt::Checked);
    // The count is that of the URLs the site file lists: Alpha's gap is no URL.
    EXPECT_EQ(site(u"Alpha"_s, u"Shop"_s)->text(2), u"2"_s);
    EXPECT_EQ(site(u"Beta"_s, u"Empty"_s)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(site(u"Beta"_s, u"Odd"_s)->checkState(0), Qt::Checked);
    // A clean load shows no message box.
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    window->close();
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(SubmitWindow, MissingProjectListIsReported)
{
    // Points at a file that doesn't exist, and queues the Ok for the error box before open shows
    // it.
    projectList = env.programFolder() + u"none.vqj"_s;
    env.dialogs.answerMessage(Platform::Ok);
    open();
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    // The load error is reported with its source prefix, and the list stays empty.
    EXPECT_TRUE(env.dialogs.shown().first().prompt.startsWith(u"loadProject_Error: "_s));
    EXPECT_EQ(env.dialogs.shown().first().title, u"Erro"_s);
    EXPECT_EQ(window->lsvSiteSelection->topLevelItemCount(), 0);
}

// Ticking an empty site is refused with a message, and select-all skips such sites.
TEST_F(SubmitWindow, TicksAreCheckedAndSelectAllTicksOnlyUsableSites)
{
    open();
    env.dialogs.answerMessage(Platform::Ok);
    tick(site(u"Beta"_s, u"Empty"_s));
    EXPECT_TRUE(env.dialogs.wasShown(u"There is not URL in current selected web site"_s));
    EXPECT_EQ(site(u"Beta"_s, u"Empty"_s)->checkState(0), Qt::Unchecked);

    env.dialogs.clearLog();
    // Select-all ticks the usable sites only; Empty stays unticked, and no box is shown for it.
    click(window->chkSelectAll);
    ASSERT_TRUE(window->chkSelectAll->isChecked());
    EXPECT_EQ(site(u"Beta"_s, u"Empty"_s)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(site(u"Beta"_s, u"Shop"_s)->checkState(0), Qt::Checked);
    click(window->chkSelectAll);
    ASSERT_FALSE(window->chkSelectAll->isChecked());
    for (int r = 0; r < window->lsvSiteSelection->topLevelItemCount(); ++r)
        EXPECT_EQ(window->lsvSiteSelection->topLevelItem(r)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// Next checks for engines before sites, then fills the summary tab from the ticked sites.
TEST_F(SubmitWindow, NextRefusesWithoutEnginesOrSitesAndShowsTheSummary)
{
    open();
    env.dialogs.answerMessage(Platform::Ok);
    click(window->cmdNext);
    EXPECT_TRUE(env.dialogs.wasShown(u"There is no engine selected"_s));
    EXPECT_EQ(window->SSTab1->currentIndex(), 0);

    // Three hundred engines, so the summary shows the engine count and a connection count of nine
    // for them.
    addEngines(300);
    // Ticking and unticking the box unticks every site.
    click(window->chkSelectAll);
    click(window->chkSelectAll);
    ASSERT_FALSE(window->chkSelectAll->isChecked());
    env.dialogs.answerMessage(Platform::Ok);
    click(window->cmdNext);
    EXPECT_TRUE(env.dialogs.wasShown(u"There is no web site selected"_s));

    // Alpha's Shop alone: one site and two URLs, since its gap is not a URL.
    tick(site(u"Alpha"_s, u"Shop"_s));
    click(window->cmdNext);
    EXPECT_EQ(window->SSTab1->currentIndex(), 1);
    EXPECT_EQ(window->lblNumOfWebsites->text(), u"1"_s);
    EXPECT_EQ(window->lblNumOfURLs->text(), u"2"_s);
    EXPECT_EQ(window->lblNumOfEngines->text(), u"300"_s);
    EXPECT_EQ(window->lblNumOfConnections->text(), u"9"_s);
    EXPECT_EQ(window->lblEstimatedTime->text(), u"30"_s);
}

// The first case is the summary of the previous test (2 URLs, 300 engines, 9 connections giving
// "30"); the others check that small results round down to "0", that a thousands separator is
// added, and that a zero last argument still gives a number.
TEST(SubmitEstimate, RoundsAndGroupsThousands)
{
    EXPECT_EQ(frmSubmit::estimateText(2, 300, 9), u"30"_s);
    EXPECT_EQ(frmSubmit::estimateText(1, 1, 9), u"0"_s);
    EXPECT_EQ(frmSubmit::estimateText(100, 300, 9), u"1,481"_s);
    EXPECT_EQ(frmSubmit::estimateText(1, 9, 0), u"4"_s);
}

// At load, Alpha's Shop, Beta's Shop and Odd are ticked, so Start builds rows from all three
// sites.
TEST_F(SubmitWindow, StartBuildsUrlRowsOnceEachAndRemoveDeletesSelectedRows)
{
    addEngines(2);
    open();
    click(window->cmdNext);
    click(window->cmdStart);
    EXPECT_EQ(window->SSTab1->currentIndex(), 2);
    // Alpha's gap is skipped, Beta's repeat of the same URL is kept once, Odd adds one.
    QStringList urls;
    for (int r = 0; r < window->lsvSiteSubmitting->topLevelItemCount(); ++r)
        urls << window->lsvSiteSubmitting->topLevelItem(r)->text(0);
    EXPECT_EQ(urls, (QStringList{u"http://shop.example/"_s, u"http://shop.example/b.html"_s, u"http://odd.example/"_s}));
    EXPECT_EQ(window->mySubmit()->NumOfEngines(), 2);

    // A plain click selects the first row; the Ctrl-click at 232 adds the second row without
    // dropping the first, so Remove deletes both.
    TestSupport::clickRow(window->lsvSiteSubmitting, window->lsvSiteSubmitting->topLevelItem(0));
    QTreeWidgetItem *second = window->lsvSiteSubmitting->topLevelItem(1);
    QTest::mouseClick(window->lsvSiteSubmitting->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      TestSupport::rowPoint(window->lsvSiteSubmitting, second));
    click(window->cmdRemove);
    ASSERT_EQ(window->lsvSiteSubmitting->topLevelItemCount(), 1);
    EXPECT_EQ(window->lsvSiteSubmitting->topLevelItem(0)->text(0), u"http://odd.example/"_s);

    // A second Start rebuilds the rows and the engine array.
    selected.removeLast();
    // Start reads the selected engines again through the callback, so removing one engine gives a
    // run with one engine.
    click(window->cmdStart);
    EXPECT_EQ(window->lsvSiteSubmitting->topLevelItemCount(), 3);
    EXPECT_EQ(window->mySubmit()->NumOfEngines(), 1);
}

// One URL and three engines run to the end; while the run goes on, the controls that could change
// it are disabled, and Submit turns into Stop.
TEST_F(SubmitWindow, SubmitRunsToTheEndAndReportsCanBeOpened)
{
    addEngines(3);
    open();
    // Ticking and unticking the box unticks every site.
    click(window->chkSelectAll);
    click(window->chkSelectAll);
    ASSERT_FALSE(window->chkSelectAll->isChecked());
    tick(site(u"Beta"_s, u"Odd"_s));
    click(window->cmdNext);
    click(window->cmdStart);
    // The Ok for "Submission done !" has to be queued before Submit, because the box comes at the
    // end of the run.
    env.dialogs.answerMessage(Platform::Ok);
    click(window->cmdSubmit);
    EXPECT_EQ(window->cmdSubmit->text(), u"&Stop"_s);
    EXPECT_FALSE(window->cmdRemove->isEnabled());
    EXPECT_FALSE(window->cmdStart->isEnabled());
    EXPECT_FALSE(window->cmdNext->isEnabled());
    EXPECT_FALSE(window->cmdCancel[2]->isEnabled());
    // Polls for up to 20 seconds; the run is asynchronous and ends only when every engine has been
    // answered or has timed out.
    ASSERT_TRUE(Platform::waitUntil([&] { return env.dialogs.wasShown(u"Submission done !"_s); }, 20000));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(window->cmdSubmit->text(), u"&Submit"_s);
    EXPECT_TRUE(window->cmdRemove->isEnabled());
    EXPECT_EQ(window->SSTab1->currentIndex(), 3);
    ASSERT_EQ(window->lsvReport->topLevelItemCount(), 1);
    QTreeWidgetItem *result = window->lsvReport->topLevelItem(0);
    EXPECT_EQ(result->text(0), u"http://odd.example/"_s);
    EXPECT_EQ(result->text(2), u"Finish: 3 succeeded, 0 failed"_s);

    // The report row has to be selected before Report; opening it goes through the shell with the
    // row's tag as the path.
    TestSupport::clickRow(window->lsvReport, result);
    click(window->cmdReport);
    ASSERT_EQ(env.shellRequests.size(), 1);
    EXPECT_EQ(env.shellRequests.first(), u"open:"_s + Platform::itemTag(result));

    // Submit again with no URL row left is refused.
    env.dialogs.answerMessage(Platform::Ok);
    click(window->cmdSubmit);
    EXPECT_TRUE(env.dialogs.wasShown(u"There is no web site to be submitted."_s));
    EXPECT_FALSE(window->scheduler()->isRunning());
}

// Six kinds of reply, one per engine: only e1 (200) and e6 (302) are expected to count as
// succeeded.
TEST_F(SubmitWindow, FailedEnginesShowAWarningAndTheResultCountsThem)
{
    // Through the proxy every engine reaches the server; each answers in its own way.
    const QMap<QByteArray, QByteArray> replies = {
        {"e1", LoopbackServer::httpReply(200, "ok\r\n")}, {"e2", LoopbackServer::httpReply(404, "no\r\n")},
        {"e3", LoopbackServer::httpReply(500, "down\r\n")}, {"e4", QByteArray()},
        {"e5", "HTTP/1.0 abc\r\n\r\nodd\r\n"}, {"e6", LoopbackServer::httpReply(302, QByteArray())},
    };
    server.setHandler([&replies](QTcpSocket *client, const QByteArray &request) {
        const QByteArray engine = request.mid(request.indexOf("://") + 3, 2);
        if (replies.value(engine).isEmpty())
            return;   // silent until the time-out
        client->write(replies.value(engine));
        client->disconnectFromHost();
    });
    addEngines(6);
    open();
    click(window->chkSelectAll);
    click(window->chkSelectAll);
    tick(site(u"Alpha"_s, u"Shop"_s));   // two URLs: each result counts its own URL
    click(window->cmdNext);
    click(window->cmdStart);
    env.dialogs.answerMessage(Platform::Ok);
    click(window->cmdSubmit);
    ASSERT_TRUE(Platform::waitUntil([&] { return env.dialogs.wasShown(u"Submission done !"_s); }, 20000));

    // Compares icons by their 16-pixel images, since QIcon objects have no equality that matches
    // on content.
    const auto looksLike = [](const QIcon &icon, QStyle::StandardPixmap standard) {
        const QIcon expected = QApplication::style()->standardIcon(standard);
        return icon.pixmap(16).toImage() == expected.pixmap(16).toImage();
    };
    QStringList served;
    // There can be more connection rows than engines; the rows with no engine name took no part in
    // the run.
    for (int r = 0; r < window->lsvConnections->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = window->lsvConnections->topLevelItem(r);
        if (row->text(1).isEmpty())
            continue;   // a connection the run did not need
        served << row->text(1);
        // Every served connection ends as "Completed" in both its text and its role data, and only
        // a failure gets the warning icon.
        const bool success = row->text(1) == u"e1"_s || row->text(1) == u"e6"_s;
        EXPECT_EQ(row->text(2), u"Completed"_s);
        EXPECT_EQ(row->data(0, Qt::UserRole + 3).toString(), u"Completed"_s);
        EXPECT_NE(looksLike(row->icon(0), QStyle::SP_MessageBoxWarning), success) << row->text(1).toStdString();
    }
    // Each engine appears once among the served rows, although two URLs were submitted.
    EXPECT_EQ(served.size(), 6);
    ASSERT_EQ(window->lsvReport->topLevelItemCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(window->lsvReport->topLevelItem(r)->text(2), u"Finish: 2 succeeded, 4 failed"_s);
    // The result column has to be wide enough for a long cancel line with three counts, not only
    // for the lines this run produced.
    const QString longest = u"Canceled: 10 succeeded, 20 failed, 300 not sent"_s;
    EXPECT_GE(window->lsvReport->columnWidth(2), window->lsvReport->fontMetrics().horizontalAdvance(longest));
}

// A report row whose tag names a file that doesn't exist; Report has to show a message and must
// not open anything.
TEST_F(SubmitWindow, MissingReportFileIsReported)
{
    open();
    auto *row = new QTreeWidgetItem(window->lsvReport, {u"http://x.example/"_s});
    row->setCheckState(0, Qt::Checked);
    Platform::setItemTag(row, env.programFolder() + u"gone.html"_s);
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::showPageOf(window->SSTab1, window->lsvReport);
    TestSupport::clickRow(window->lsvReport, row);
    click(window->cmdReport);
    EXPECT_TRUE(env.dialogs.wasShown(u"Report file is corrupted or missing"_s));
    EXPECT_TRUE(env.shellRequests.isEmpty());
}

// Stop before the first request, while the first two wait for their answers, and once every
// engine was sent: engines never sent count neither as succeeded nor as failed, the report lists
// them apart, and they stay out of the failed-engine list. With many URLs the finished ones keep
// their results and the stopped one counts its own.
TEST_F(SubmitWindow, StopCountsOnlyTheEnginesThatWereSent)
{
    const QString oldList = u"Old One\r\nOld Two\r\n"_s;
    const struct {
        const char *name;
        QString project, site;
        int engines;
        int answered;             // the first requests get a reply; the others wait for the Stop
        int requestsBeforeStop;   // 0: Stop before the first dispatch
        QStringList results;
        QStringList reportRows;   // of the stopped URL's report
        QString failList;
    } cases[] = {
        {"before the sends", u"Beta"_s, u"Odd"_s, 4, 0, 0, {u"Canceled: 0 succeeded, 0 failed, 4 not sent"_s},
         {reportRow(1, u"e1"_s, u"Not Sent"_s), reportRow(4, u"e4"_s, u"Not Sent"_s)}, oldList},
        {"during the sends", u"Beta"_s, u"Odd"_s, 4, 0, 2, {u"Canceled: 0 succeeded, 2 failed, 2 not sent"_s},
         {reportRow(1, u"e1"_s, u"Cancelled"_s), reportRow(2, u"e2"_s, u"Cancelled"_s),
          reportRow(1, u"e3"_s, u"Not Sent"_s), reportRow(2, u"e4"_s, u"Not Sent"_s)},
         u"e1\r\ne2\r\n"_s},
        {"after the sends", u"Beta"_s, u"Odd"_s, 4, 2, 4, {u"Canceled: 2 succeeded, 2 failed"_s},
         {reportRow(1, u"e1"_s, u"Success"_s), reportRow(1, u"e3"_s, u"Cancelled"_s)}, u"e3\r\ne4\r\n"_s},
        {"in the second of two URLs", u"Alpha"_s, u"Shop"_s, 3, 3, 5,
         {u"Finish: 3 succeeded, 0 failed"_s, u"Canceled: 0 succeeded, 2 failed, 1 not sent"_s},
         {reportRow(1, u"e1"_s, u"Cancelled"_s), reportRow(1, u"e3"_s, u"Not Sent"_s)}, u"e1\r\ne2\r\n"_s},
    };
    // Two connections, so at most two requests are out at once; this is what leaves the other
    // engines unsent in the middle cases.
    settings.Connections = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same old fail list, so the "before the sends" case can show
        // that a run with nothing sent leaves it as it was.
        TestSupport::TestEnvironment::writeFile(clsSubmit::failFile(), oldList.toLatin1());
        // Counts replies across both URLs of a case: in the last case the first three requests
        // (URL one) are answered and the next two (URL two) wait until Stop.
        int answered = 0;
        server.setHandler([&answered, &c](QTcpSocket *client, const QByteArray &) {
            if (answered++ < c.answered) {
                client->write(LoopbackServer::httpReply(200, "ok\r\n"));
                client->disconnectFromHost();
            }
        });
        const qsizetype sentBefore = server.requests().size();
        selected.clear();
        addEngines(c.engines);
        open();
        startWith(c.project, c.site);
        click(window->cmdSubmit);
        // For requestsBeforeStop 0 the second click on Submit, which is Stop, comes at once,
        // before any dispatch.
        if (c.requestsBeforeStop > 0) {
            ASSERT_TRUE(server.waitForRequests(int(sentBefore) + c.requestsBeforeStop, 8000));
        }
        click(window->cmdSubmit);
        EXPECT_EQ(window->cmdSubmit->text(), u"&Submit"_s);
        EXPECT_FALSE(window->scheduler()->isRunning());
        EXPECT_EQ(results(), c.results);
        // The last report row belongs to the URL that was stopped.
        const QString page = reportOfRow(window->lsvReport->topLevelItemCount() - 1);
        for (const QString &row : c.reportRows)
            EXPECT_TRUE(page.contains(row)) << row.toStdString();
        // The "Engines not submitted" section is present exactly when the stopped result reports
        // unsent engines.
        EXPECT_EQ(page.contains(u"Engines not submitted"_s), c.results.last().contains(u"not sent"_s));
        EXPECT_EQ(Platform::readTextFile(clsSubmit::failFile()).value_or(QString()), c.failList);
        // Nothing more goes out after the Stop.
        Platform::waitUntil([] { return false; }, 1300);
        EXPECT_EQ(server.requests().size(), sentBefore + c.requestsBeforeStop);
        // Deleting here makes the QPointer null, so the next case's open and the TearDown both
        // start clean.
        delete window;
    }
}

// A run that could not write a report page, or record a report in its site file, says so when it
// ends, finished or stopped: one box naming each file once with the reason, beside the error log,
// before "Submission done !"; the results keep their counts. (A run that writes everything says
// nothing more: the other runs here would meet an unexpected box.)
TEST_F(SubmitWindow, ReportsThatCouldNotBeKeptAreSaidWhenTheRunEnds)
{
    using TestSupport::WriteFault;
    // The report folder has to exist before a fault can be put on it.
    const QString reports = env.programFolder() + u"Reports/Submition"_s;
    QDir().mkpath(reports);
    const struct {
        WriteFault fault;
        bool onSiteFile;   // else on the report folder
        bool twoUrls;      // Alpha's Shop, whose one file fails for both URLs; else Beta's Odd
        bool stop;         // Stop while both engines wait for their answers
    } rows[] = {{WriteFault::ReadOnlyFile, true, true, false}, {WriteFault::ReadOnlyFolder, false, true, false},
                {WriteFault::DiskFull, true, false, false},    {WriteFault::DiskFull, false, false, false},
                {WriteFault::ReadOnlyFile, true, false, true}};
    addEngines(2);
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(TestSupport::writeFaultName(row.fault)) + (row.onSiteFile ? " site file" : " reports")
                     + (row.stop ? " / stopped" : ""));
        const QString siteFile = env.programFolder() + (row.twoUrls ? u"a/Shop.vqs"_s : u"b/Odd.vqs"_s);
        // A stopped run has one result, since its single URL is the one stopped; a finished run
        // has one result per URL.
        const int urls = row.stop ? 1 : row.twoUrls ? 2 : 1;
        if (row.stop)
            server.neverAnswer();
        open();
        startWith(row.twoUrls ? u"Alpha"_s : u"Beta"_s, row.twoUrls ? u"Shop"_s : u"Odd"_s);
        // Snapshots are taken before the fault applies, so the checks below can show that nothing
        // was written during the run.
        const QByteArray siteBefore = TestSupport::TestEnvironment::readFile(siteFile);
        const QStringList reportsBefore = QDir(reports).entryList(QDir::Files);
        const int requestsBefore = int(server.requests().size());
        env.dialogs.clearLog();
        {
            // The fault is scoped to this block, so it covers only the submission and the Stop.
            TestSupport::WriteFaultAt standIn(row.fault, row.onSiteFile ? siteFile : reports);
            // Two Oks for a finished run (the "not kept" box, then "Submission done !"), one for a
            // stopped run, which shows only the first box.
            env.dialogs.answerMessage(Platform::Ok);
            if (!row.stop)
                env.dialogs.answerMessage(Platform::Ok);
            click(window->cmdSubmit);
            if (row.stop) {
                ASSERT_TRUE(server.waitForRequests(requestsBefore + 2, 8000));
                click(window->cmdSubmit);
            } else {
                ASSERT_TRUE(Platform::waitUntil([&] { return env.dialogs.wasShown(u"Submission done !"_s); }, 20000));
            }
        }
        // Builds `urls` copies of the same result line; the fault has to leave the counts as they
        // would be without it.
        const QStringList expected(urls, row.stop ? u"Canceled: 0 succeeded, 2 failed"_s : u"Finish: 2 succeeded, 0 failed"_s);
        EXPECT_EQ(results(), expected);
        const QStringList prompts = env.dialogs.prompts();
        ASSERT_EQ(prompts.size(), row.stop ? 1 : 2);
        const QString reason = u" could not be written: "_s + TestSupport::writeFaultReason(row.fault) + u'.';
        QStringList named;
        // A site-file fault names that file once, even when two URLs failed to record their
        // reports in it.
        if (row.onSiteFile) {
            named << u"The file "_s + siteFile + reason;
            EXPECT_EQ(TestSupport::TestEnvironment::readFile(siteFile), siteBefore);
        } else {
            // A folder fault leaves every report row without a path and adds no file; the box has
            // one line per URL, each under the report folder.
            for (int r = 0; r < window->lsvReport->topLevelItemCount(); ++r)
                EXPECT_TRUE(Platform::itemTag(window->lsvReport->topLevelItem(r)).isEmpty());
            EXPECT_EQ(QDir(reports).entryList(QDir::Files), reportsBefore);
            named = prompts.first().split(u"\r\n"_s).filter(reason);
            ASSERT_EQ(named.size(), urls);
            for (const QString &line : named)
                EXPECT_TRUE(line.startsWith(u"The file "_s + reports + u'/')) << line.toStdString();
        }
        EXPECT_EQ(prompts.first(), u"Some reports of this submission were not kept:\r\n\r\n"_s + named.join(u"\r\n"_s)
                                       + u"\r\n\r\nThe error log lists them too."_s);
        // The box's text and the same lines in Error.log, each with the CreateReport_Error prefix,
        // are checked below.
        EXPECT_EQ(env.dialogs.shown().first().style, Platform::OkOnly | Platform::Exclamation);
        const QString log = Platform::readTextFile(env.programFolder() + u"Error.log"_s).value_or(QString());
        for (const QString &line : named)
            EXPECT_TRUE(log.contains(u"CreateReport_Error: "_s + line)) << line.toStdString();
        delete window;
    }
}

// A close mid-run stops the run and writes nothing: no report, no report entry, and the failed-
// engine list of the last run stays as it was, through the run and after it. The next start
// replaces that list with its own.
TEST_F(SubmitWindow, ClosingMidRunStopsItWritesNothingAndKeepsTheLastFailList)
{
    const QByteArray oldList = "Old One\r\nOld Two\r\nOld Three\r\nOld Four\r\nOld Five\r\n";
    TestSupport::TestEnvironment::writeFile(clsSubmit::failFile(), oldList);
    server.neverAnswer();
    addEngines(3);
    // show() makes the window visible for the direct QTest clicks; these bypass the tab-switching
    // helper, because the buttons they press are already reachable.
    open()->show();
    QTest::mouseClick(window->cmdNext, Qt::LeftButton);
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);
    QTest::mouseClick(window->cmdSubmit, Qt::LeftButton);
    ASSERT_TRUE(server.waitForRequests(3, 5000));
    // Mid-run, the old fail list has not been replaced yet.
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(clsSubmit::failFile()), oldList);
    const QString siteFile = env.programFolder() + u"a/Shop.vqs"_s;
    const QByteArray siteBytes = TestSupport::TestEnvironment::readFile(siteFile);
    // Closes through the window handle, as a user closing the window would, rather than by calling
    // the widget's close().
    window->windowHandle()->close();
    // Closing ends the run and drops its scheduler.
    EXPECT_EQ(window->scheduler(), nullptr);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(siteFile), siteBytes);
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(clsSubmit::failFile()), oldList);
    EXPECT_TRUE(QDir(env.programFolder() + u"Reports/Submition"_s).isEmpty());
    // After the close no further request leaves within a period longer than the time-out.
    Platform::waitUntil([] { return false; }, 1300);
    EXPECT_EQ(server.requests().size(), 3);

    // The next start runs to its end and has a list of its own.
    server.setHandler([](QTcpSocket *client, const QByteArray &request) {
        client->write(LoopbackServer::httpReply(request.contains("e2.example") ? 404 : 200, "ok\r\n"));
        client->disconnectFromHost();
    });
    // A new window on a fresh run; its handler fails only e2, so the new fail list holds just that
    // engine.
    delete window;
    open();
    startWith(u"Beta"_s, u"Odd"_s);
    env.dialogs.answerMessage(Platform::Ok);
    click(window->cmdSubmit);
    ASSERT_TRUE(Platform::waitUntil([&] { return env.dialogs.wasShown(u"Submission done !"_s); }, 8000));
    EXPECT_EQ(results(), QStringList{u"Finish: 2 succeeded, 1 failed"_s});
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(clsSubmit::failFile()), QByteArray("e2\r\n"));
}

// The status bar follows the run: the engines not answered yet, and a clock that ticks every
// second from Submit to the end, also while every connection waits for its answer.
TEST_F(SubmitWindow, RemainingEnginesAndTheClockFollowTheRun)
{
    settings.TimeOut = 30;   // no deadline comes near: the waits below are the test's own
    settings.Connections = 2;
    QList<QPointer<QTcpSocket>> held;
    // Holds each connection open without a reply, so the test decides when each engine is
    // answered.
    server.setHandler([&held](QTcpSocket *client, const QByteArray &) { held << client; });
    // Answers the oldest held connection first; the QPointer converts to the raw socket pointer.
    const auto answer = [&held] {
        QTcpSocket *client = held.takeFirst();
        client->write(LoopbackServer::httpReply(200, "ok\r\n"));
        client->disconnectFromHost();
    };
    addEngines(3);
    open();
    startWith(u"Beta"_s, u"Odd"_s);
    QStringList clock;
    QTimer watch;
    // Samples the clock panel every 20 ms and records each new value, so the list shows every
    // second that was displayed.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        const QString shown = window->StatusBar1->panelText(3);
        if (clock.isEmpty() || clock.last() != shown)
            clock << shown;
    });
    const qint64 start = Platform::tickCount();
    click(window->cmdSubmit);
    watch.start(20);
    const auto remaining = [this] { return window->StatusBar1->panelText(1); };
    // The remaining count drops only when an engine is answered; sending the first two requests
    // leaves it at 3.
    EXPECT_EQ(remaining(), u"3 engines remaining ..."_s);
    ASSERT_TRUE(server.waitForRequests(2, 5000));
    EXPECT_EQ(remaining(), u"3 engines remaining ..."_s);
    // Both connections wait for their answers while the clock goes on.
    ASSERT_TRUE(Platform::waitUntil([&] { return clock.contains(u"0 :0 :4"_s); }, 4500));
    EXPECT_EQ(clock.mid(0, 5), (QStringList{u"0 :0 :0"_s, u"0 :0 :1"_s, u"0 :0 :2"_s, u"0 :0 :3"_s, u"0 :0 :4"_s}));
    answer();
    ASSERT_TRUE(Platform::waitUntil([&] { return remaining() == u"2 engines remaining ..."_s; }, 2000));
    answer();
    ASSERT_TRUE(Platform::waitUntil([&] { return remaining() == u"1 engines remaining ..."_s; }, 2000));
    // With both connections free again, the third engine's request comes in and is held; its Ok is
    // queued before the last answer ends the run.
    ASSERT_TRUE(Platform::waitUntil([&] { return !held.isEmpty(); }, 3000));
    env.dialogs.answerMessage(Platform::Ok);
    answer();
    ASSERT_TRUE(Platform::waitUntil([&] { return env.dialogs.wasShown(u"Submission done !"_s); }, 4000));
    const qint64 took = Platform::tickCount() - start;
    EXPECT_EQ(remaining(), QString());
    // The last time shown is the run's whole time, to the second.
    const QStringList parts = window->StatusBar1->panelText(3).split(u" :"_s);
    ASSERT_EQ(parts.size(), 3);
    const int seconds = parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
    // The final clock shows the run's time to the second: for a run of 5,700 ms, it has to show 4
    // or 5 seconds.
    EXPECT_GE(seconds, took / 1000 - 1);
    EXPECT_LE(seconds, took / 1000);
    // After the first sample, no later value goes back to zero.
    for (qsizetype n = 1; n < clock.size(); ++n)
        EXPECT_NE(clock.at(n), u"0 :0 :0"_s) << "the clock never goes back";
}

// A whole reply on a connection the server keeps open is judged as soon as it is whole, under a
// short time-out as under a long one; our side closes the connection.
TEST_F(SubmitWindow, AWholeReplyOnAConnectionKeptOpenIsJudgedAtOnce)
{
    for (const int timeOut : {1, 4, 30}) {
        SCOPED_TRACE(timeOut);
        QList<QPointer<QTcpSocket>> held;
        server.setHandler([&held](QTcpSocket *client, const QByteArray &request) {
            held << client;
            // A whole reply is written, but the connection is left open; e2 gets a 404 and the
            // others get a 200.
            client->write(LoopbackServer::httpReply(request.contains("e2.example") ? 404 : 200, "thanks\r\n"));
        });
        settings.TimeOut = timeOut;
        selected.clear();
        addEngines(2);
        open();
        startWith(u"Beta"_s, u"Odd"_s);
        env.dialogs.answerMessage(Platform::Ok);
        const qint64 start = Platform::tickCount();
        click(window->cmdSubmit);
        // 1 s before the dispatch and 1 s more before the URL finishes; the shortest idle
        // deadline (2 s after the last line) would come later.
        ASSERT_TRUE(Platform::waitUntil([&] { return env.dialogs.wasShown(u"Submission done !"_s); }, 2900));
        EXPECT_LT(Platform::tickCount() - start, 2900);
        EXPECT_EQ(results(), QStringList{u"Finish: 1 succeeded, 1 failed"_s});
        ASSERT_EQ(held.size(), 2);
        // Our side closes both connections within two seconds; a socket that has already been
        // deleted counts as closed.
        EXPECT_TRUE(Platform::waitUntil([&] {
            return std::all_of(held.begin(), held.end(), [](const QPointer<QTcpSocket> &client) {
                return !client || client->state() != QAbstractSocket::ConnectedState;
            });
        }, 2000));
        const QString page = reportOfRow(0);
        EXPECT_TRUE(page.contains(reportRow(1, u"e1"_s, u"Success"_s)));
        EXPECT_TRUE(page.contains(reportRow(1, u"e2"_s, u"Failed"_s)));
        env.dialogs.clearLog();
        delete window;
    }
}

// A site with 40,000 URLs; load, summary and Start are expected to give every URL its count and
// its own row, without a message box.
TEST_F(SubmitWindow, SiteOfFortyThousandUrlsGetsARowForEveryUrl)
{
    QStringList urls;
    for (int n = 1; n <= 40000; ++n)
        urls << u"http://big.example/p%1.html"_s.arg(n);
    // writeSiteFile returns the path it wrote, which is then used as the only entry of a new
    // project list.
    const QString big = SubmitTest::writeSiteFile(env.programFolder() + u"Big.vqs"_s, QByteArray(), urls);
    TestSupport::TestEnvironment::writeFile(projectList, "[Big]\r\nLast=1\r\n1=Big|" + big.toUtf8() + "\r\n");
    addEngines(1);
    open()->show();
    EXPECT_EQ(window->lsvSiteSelection->topLevelItem(0)->text(2), u"40000"_s);
    QTest::mouseClick(window->cmdNext, Qt::LeftButton);
    EXPECT_EQ(window->lblNumOfURLs->text(), u"40000"_s);
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);
    ASSERT_EQ(window->lsvSiteSubmitting->topLevelItemCount(), 40000);
    EXPECT_EQ(window->lsvSiteSubmitting->topLevelItem(39999)->text(0), urls.last());
    // The test expects the progress bar to end at 40001 once the rows are built.
    EXPECT_EQ(window->ProgressBar1->value(), 40001);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// The first click on a column sorts it ascending; each further click on the same column reverses
// the order.
TEST_F(SubmitWindow, HeaderClicksSortAscendingFirstThenFlipOnEveryClick)
{
    open()->show();
    QHeaderView *header = window->lsvSiteSelection->header();
    // Clicks five pixels inside the column's header section, at half the header's height.
    const auto clickColumn = [header](int column) {
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const auto names = [this] {
        QStringList texts;
        for (int r = 0; r < window->lsvSiteSelection->topLevelItemCount(); ++r)
            texts << window->lsvSiteSelection->topLevelItem(r)->text(0);
        return texts;
    };
    // The two "Shop" rows compare equal by name, so only their place relative to Empty and Odd is
    // checked.
    const QStringList ascending = {u"Empty"_s, u"Odd"_s, u"Shop"_s, u"Shop"_s};
    const QStringList descending = {u"Shop"_s, u"Shop"_s, u"Odd"_s, u"Empty"_s};
    const struct { int column; QStringList order; } clicks[] = {{0, ascending}, {0, descending}, {0, ascending}};
    for (const auto &click : clicks) {
        clickColumn(click.column);
        EXPECT_EQ(names(), click.order);
    }
    // Another column sorts ascending.
    clickColumn(1);
    EXPECT_EQ(window->lsvSiteSelection->sortColumn(), 1);
    EXPECT_EQ(window->lsvSiteSelection->topLevelItem(0)->text(1), u"Alpha"_s);
}

// Minimising the submission window minimises the main window too; the check polls, because window
// state changes arrive as events.
TEST_F(SubmitWindow, MinimisingMinimisesTheMainWindow)
{
    open();
    window->show();
    mainWindow.show();
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(Platform::waitUntil([&] { return mainWindow.isMinimized(); }, 2000));
}

// At two window sizes, the leading columns of each list match their share of the viewport within
// one pixel, and the three columns add up to the whole width; e.g. a 600-pixel viewport with
// shares 0.5 and 0.25 gives 300, 150 and 150.
TEST_F(SubmitWindow, ListColumnsTakeTheirShareOfTheWidthOnShowAndOnResize)
{
    open();
    window->show();
    // Each list's leading columns as shares of its width; the last column fills the rest.
    const struct { QTreeWidget *list; int tab; QList<double> shares; } lists[] = {
        {window->lsvSiteSelection, 0, {0.5, 0.25}},
        {window->lsvSiteSubmitting, 2, {0.5, 0.25}},
        {window->lsvConnections, 2, {0.3 / 5.5, 3.8 / 5.5}},
        {window->lsvReport, 3, {0.3, 0.16}},
    };
    for (const QSize size : {QSize(640, 480), QSize(1000, 700)}) {
        window->resize(size);
        for (const auto &c : lists) {
            // The list's tab is made current and pending events are processed, so the list has its
            // real viewport width before it is measured.
            window->SSTab1->setCurrentIndex(c.tab);
            QApplication::processEvents();
            const int width = c.list->viewport()->width();
            int sum = 0;
            for (int column = 0; column < 3; ++column)
                sum += c.list->columnWidth(column);
            for (int column = 0; column < c.shares.size(); ++column)
                EXPECT_NEAR(c.list->columnWidth(column), width * c.shares[column], 1.0)
                    << c.list->headerItem()->text(column).toStdString() << " at " << size.width();
            // The sum has to match exactly, so the rounding of the leading columns has to be
            // absorbed by the last column.
            EXPECT_EQ(sum, width) << c.list->headerItem()->text(0).toStdString() << " at " << size.width();
        }
    }
}
