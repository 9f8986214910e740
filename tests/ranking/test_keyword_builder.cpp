// The keyword builder's runs against a scripted engine and sites on 127.0.0.1: links, keyword
// blocks, sites that give no page, cancel, the engine checks and the saved list.
#include "RankingFixture.h"

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/TextFile.h"
#include "ranking/KeywordBuilderText.h"
#include "ranking/frmKeywordBuilder.h"
#include "support/DeclaredPages.h"
#include "support/FailingWrites.h"
#include "support/LoopbackServer.h"
#include "support/RefusedPort.h"
#include "support/UserInput.h"
#include "transport/frmHTTP.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;

namespace {

// Upper bound on each wait for a run to end or for requests to arrive. A wait that reaches it
// fails its assertion instead of hanging the suite.
constexpr int kRunMs = 15000;

// Each test gets its own loopback server, whose replies `answer` scripts by request path, and a
// port that refuses connections. `w` stays null until a test calls open().
class KeywordBuilder : public RankingTest::Fixture {
protected:
    void SetUp() override
    {
        RankingTest::Fixture::SetUp();
        // A time-out of 1 keeps the wait on /silent, which is never answered, short enough to end
        // inside kRunMs.
        myPreference().setTimeOut(1);
        // Shortened fetch intervals keep a run over many sites inside the tests' waits.
        frmHTTP::setIntervals({10, 300});
        // Taken once, so anchors, site() and the engine's address all name the port this server
        // answers on.
        host = server.hostPort();
        server.setHandler([this](QTcpSocket *client, const QByteArray &request) { answer(client, request); });
    }
    void TearDown() override
    {
        // Deleting the loaded window lets the next test's open() start from a new window. The busy
        // pointer is reset in case a test ended in the middle of a run.
        delete frmKeywordBuilder::loadedInstance();
        Platform::setBusyPointer(false);
    }

    // The result page lists `anchors` between its start and end markers.
    void writeEngine(int numOfURLs, const QString &engineURL = QString())
    {
        // A null `engineURL` points the engine at this server. Passing one lets a case aim the
        // engine elsewhere, such as at the refused port.
        const QString base = engineURL.isNull() ? u"http://"_s + host + u'/' : engineURL;
        // The file has one engine, "Loop", and the KeywordBuilder section picks it. A query is
        // base + "search?q=" + keywords + "&n=10", so "gift ideas" asks for
        // /search?q=gift+ideas&n=10. Sites are read from "<a href=" links between <ol> and </ol>,
        // and NumOfURLs bounds how many are taken.
        env.writeFile(rankingEngineFilePath(),
                      (u"[Engines]\r\nNumOfEngines=1\r\n1=Loop\r\n[Loop]\r\nEngineKey=engine-own\r\nEngineURL="_s + base
                       + u"\r\nQueryKeyword1=search?q=\r\nQueryKeyword2=&n=10\r\nResultStartString=<ol>\r\n"
                         u"ResultEndString=</ol>\r\nNoFoundString=nothing found\r\nHREF_KEYWORD1=<a href=\r\n"
                         u"[KeywordBuilder]\r\nEngine=Loop\r\nNumOfURLs="_s
                       + QString::number(numOfURLs) + u"\r\n"_s)
                          .toUtf8());
    }
    void answer(QTcpSocket *client, const QByteArray &request)
    {
        // The request line reads "GET /path HTTP/1.0", so the second space-separated field is the
        // path; value(1) gives an empty path for a malformed line instead of going out of range.
        const QByteArray path = request.split(' ').value(1);
        // The result page puts a link before <ol> and one after </ol>, around `anchors`. Their
        // absence from siteAddresses shows that only links inside the block are taken. The other
        // paths script single replies: keywords, encodings, error codes, a self-redirect, a login
        // refusal, a move to https, and silence.
        if (path.startsWith("/search?"))
            client->write(LoopbackServer::httpReply(200, "<a href=http://" + host.toLatin1() + "/before>b</a><ol>"
                                                             + anchors + "</ol><a href=http://x/after>a</a>"));
        else if (path == "/s1")
            client->write(LoopbackServer::httpReply(
                200, "<html><head><meta name=\"keywords\" content=\" seo , web,, promotion \"></head></html>"));
        else if (path == "/s3")
            client->write(LoopbackServer::httpReply(200, "<meta name=keywords content=\"a,b\">"));
        else if (path == "/long")
            client->write(LoopbackServer::httpReply(200, "<meta name=keywords content=\"" + QByteArray(2 << 20, 'w') + "\">"));
        else if (path == "/u8")
            client->write(LoopbackServer::httpReply(
                200, "<head><meta charset=utf-8><meta name=keywords content=\"caf\xC3\xA9,cr\xC3\xA8me\"></head>"));
        else if (path == "/u8h")
            client->write(LoopbackServer::httpReply(
                200, "<head><meta charset=windows-1252><meta name=keywords content=\"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\"></head>",
                "Content-Type: text/html; charset=UTF-8\r\n"));
        else if (path.startsWith("/declared"))
            client->write(LoopbackServer::httpReply(200, TestSupport::declaredPage(TestSupport::kDeclaredPages[path.back() - '0'])));
        else if (path == "/w")
            client->write(LoopbackServer::httpReply(200, "<meta name=keywords content=\"na\xEFve\">"));
        else if (path == "/s404")
            client->write(LoopbackServer::httpReply(404, "gone"));
        else if (path == "/loop")
            client->write(LoopbackServer::httpReply(302, "", "Location: /loop\r\n"));
        else if (path == "/login")
            client->write(LoopbackServer::httpReply(401, ""));
        else if (path == "/moved")
            client->write(LoopbackServer::httpReply(301, "", "Location: https://" + host.toLatin1() + path + "\r\n"));
        else if (path == "/silent")
            return;
        else
            client->write(LoopbackServer::httpReply(200, "<html>no keywords</html>"));
        // Closing the connection marks the end of each reply. /silent returns before this point
        // and holds its connection open with no answer, so that fetch only ends by time-out.
        client->disconnectFromHost();
    }
    QString site(const QString &path) const { return u"http://"_s + host + path; }
    // Nothing listens on this port, so a fetch from it fails with "no connection" and never
    // reaches the server.
    QString closedSite() const { return u"http://127.0.0.1:"_s + QString::number(m_refused.port()) + u"/x"_s; }

    // The shown window, as the user meets it.
    frmKeywordBuilder *open()
    {
        // After a test deletes `w`, this gives a new window that rereads the engine file.
        w = frmKeywordBuilder::instance();
        EXPECT_TRUE(TestSupport::showWindow(w));
        return w;
    }
    // Starts a run for `keywords` and waits for its end, answering "Done !".
    void run(const QString &keywords = u"gift ideas"_s)
    {
        // The "Done !" box comes only at the run's end, so its answer is queued before the click.
        env.dialogs.answerMessage(Platform::Ok);
        w->cboKeywords->setEditText(keywords);
        // Command1[0] is the Get button; during a run its caption reads "&Cancel".
        TestSupport::clickOn(w->Command1[0]);
        ASSERT_TRUE(Platform::waitUntil([this] { return !w->running(); }, kRunMs));
    }
    // Lists every request the server received, in order and across all runs of the test, reduced
    // to its path.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const QByteArray &request : server.requests())
            paths.append(QString::fromLatin1(request.split(' ').value(1)));
        return paths;
    }
    // multiLineText gives the list with CRLF line ends, as the expectations spell them out.
    QString box() const { return modCommon::multiLineText(w->txtKeywordList); }
    QString status() const { return w->StatusBar1->panelText(1); }
    // The predicate never holds, so the event loop runs the full `ms`. Any late request, timer or
    // box then has time to show.
    static void settle(int ms) { Platform::waitUntil([] { return false; }, ms); }

    LoopbackServer server;
    QString host;
    // The bytes placed between <ol> and </ol> on the result page. Set it before a run.
    QByteArray anchors;
    frmKeywordBuilder *w = nullptr;
    TestSupport::RefusedPort m_refused;
};

} // namespace

TEST_F(KeywordBuilder, RunCollectsKeywordsAndNamesEverySiteThatGaveNoPage)
{
    // There are 10 slots and 11 links. The engine's own link and "/more" take no slot, leaving 9
    // sites and one empty slot.
    writeEngine(10);
    const QByteArray h = host.toLatin1();
    anchors = "<a href=http://" + h + "/s1>One</a>"
              "<a href=\"http://" + h + "/s2\" class=x>Two</a>"
              "<a href=http://" + h + "/engine-own/x>own</a>"
              "<a href=http://" + h + "/more>this site only</a>"
              "<a href='/s404'>relative</a>"
              "<a href=http://" + h + "/loop>L</a>"
              "<a href=http://" + h + "/login>In</a>"
              "<a href=" + closedSite().toLatin1() + ">C</a>"
              "<a href=http://" + h + "/silent>S</a>"
              "<a href=https://" + h + "/secure>H</a>"
              "<a href=http://" + h + "/moved>M</a>";
    open();
    run();
    // The relative '/s404' is joined onto this server's address. Single and double quotes, and
    // attributes after the address, are stripped.
    EXPECT_EQ(w->siteAddresses(),
              QStringList({site(u"/s1"_s), site(u"/s2"_s), site(u"/s404"_s), site(u"/loop"_s), site(u"/login"_s),
                           closedSite(), site(u"/silent"_s), u"https://"_s + host + u"/secure"_s, site(u"/moved"_s),
                           QString()}));
    // Each site that gave a page appends "\r\n" and then its keywords. /s1 gives " seo , web,,
    // promotion ", which becomes trimmed words with the empty item dropped. /s2 has none and adds
    // only the trailing "\r\n".
    EXPECT_EQ(box(), u"\r\nseo\r\nweb\r\npromotion\r\n"_s);
    const QString plainHttpOnly = u"an https address; Velquist reaches pages over plain HTTP only"_s;
    // Of the 9 sites, only /s1 and /s2 gave a page. The other 7 are named in link order, each with
    // its reason. The unanswered /silent is reported like the refused port.
    EXPECT_EQ(status(), u"Done: 7 of 9 sites gave no page: "_s + site(u"/s404"_s) + u" (404), "_s + site(u"/loop"_s)
                            + u" (too many redirects), "_s + site(u"/login"_s) + u" (login refused), "_s + closedSite()
                            + u" (no connection), "_s + site(u"/silent"_s) + u" (no connection), https://"_s + host
                            + u"/secure ("_s + plainHttpOnly + u"), "_s + site(u"/moved"_s)
                            + u" (the server moved the page to https://"_s + host + u"/moved, "_s + plainHttpOnly + u')');
    // Failed sites add no boxes of their own; the run ends with one box.
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_EQ(env.dialogs.shown()[0].prompt, u"Done !"_s);
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Keyword Builder"_s);
    EXPECT_EQ(w->Command1[0]->text(), u"&Get"_s);
    EXPECT_FALSE(Platform::isBusyPointer());
    const QStringList paths = requestedPaths();
    // The space in the keywords goes out as '+'.
    EXPECT_EQ(paths.first(), u"/search?q=gift+ideas&n=10"_s);
    // /loop redirects to itself, so it is asked for once and then once per followed redirect, up
    // to the limit.
    EXPECT_EQ(paths.count(u"/loop"_s), 1 + frmHTTP::kMaxRedirects);
    // The 7 are the search, /s1, /s2, /s404, /login, /silent and /moved. The refused port and the
    // two https addresses never reach this server.
    EXPECT_EQ(paths.size(), 7 + 1 + frmHTTP::kMaxRedirects);
}

// Keywords typed or pasted with characters the query cannot carry are refused with a box: nothing
// is asked for or kept in the history. "café" is searched as ever, its site's keywords fill the
// list and the history keeps it exactly.
TEST_F(KeywordBuilder, GetSearchesOnlyKeywordsTheRequestCarries)
{
    writeEngine(1);
    anchors = "<a href=http://" + host.toLatin1() + "/s3>3</a>";
    open();
    // The box names the characters it refuses. Both refused cases contain the same ones.
    const QString refusal = u"The request can not hold these characters of the Keywords: поиск\r\n\r\nPlease change them and try again."_s;
    const struct {
        QString typed;
        bool pasted;
        QString refusal;
        QStringList paths;
        QString list;
    } cases[] = {
        {u"поиск"_s, false, refusal, {}, {}},
        {u"shop поиск"_s, true, refusal, {}, {}},
        {u"café"_s, false, {}, {u"/search?q=caf\u00e9&n=10"_s, u"/s3"_s}, u"\r\na\r\nb"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Ctrl+A selects the box's text, so each case's typing replaces the previous case's.
        QTest::keyClick(w->cboKeywords, Qt::Key_A, Qt::ControlModifier);
        if (c.pasted)
            TestSupport::pasteText(w->cboKeywords, c.typed);
        else
            TestSupport::typeText(w->cboKeywords, c.typed);
        // Clearing the log leaves prompts() with this case's single box, either the refusal or
        // "Done !".
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        TestSupport::clickOn(w->Command1[0]);
        ASSERT_TRUE(Platform::waitUntil([this] { return !w->running(); }, kRunMs));
        EXPECT_EQ(env.dialogs.prompts(), QStringList{c.refusal.isEmpty() ? u"Done !"_s : c.refusal});
        // requestedPaths() covers the whole test. The refused cases asked for nothing, so the café
        // case sees exactly its search and /s3. The path is read with fromLatin1, so é arrived as
        // one byte.
        EXPECT_EQ(requestedPaths(), c.paths);
        EXPECT_EQ(box(), c.list);
        // A refused text stays in the box for the user to change.
        EXPECT_EQ(w->cboKeywords->currentText(), c.typed);
    }
    delete w;
    // Deleting the window writes the history. Only "café" was kept, so the refused texts left no
    // second entry.
    EXPECT_EQ(modCommon::readINIValue(modCommon::historyFile(), u"KeywordBuilder"_s, u"1"_s), u"café"_s);
    EXPECT_TRUE(modCommon::readINIValue(modCommon::historyFile(), u"KeywordBuilder"_s, u"2"_s).isEmpty());
}

// A site whose keywords are one word of 2 MB adds the bound's share, wrapped anywhere, so the
// list is laid out at once; the next site's keywords follow it.
TEST_F(KeywordBuilder, OneLongKeywordIsBoundedAndWrappedAnywhere)
{
    writeEngine(2);
    const QByteArray h = host.toLatin1();
    // The 2 MB word comes first, so the test shows that the following site is still read and
    // appended.
    anchors = "<a href=http://" + h + "/long>Long</a><a href=http://" + h + "/s1>One</a>";
    open();
    run();
    // The word is cut to kMaxSiteKeywordChars characters.
    EXPECT_EQ(box(), u"\r\n"_s + QString(KeywordBuilderText::kMaxSiteKeywordChars, u'w') + u"\r\nseo\r\nweb\r\npromotion"_s);
    EXPECT_EQ(w->txtKeywordList->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(status(), u"Done"_s);
}

TEST_F(KeywordBuilder, CommaOptionAndFewerLinksThanSlots)
{
    // Five slots hold only three links, and the run ends after the third site.
    writeEngine(5);
    const QByteArray h = host.toLatin1();
    anchors = "<a href=http://" + h + "/s1>1</a><a href=http://" + h + "/s3>3</a><a href=http://" + h + "/s2>2</a>";
    open();
    qsizetype added = 0;
    // Adds up the characters inserted into the list, to catch the list being rewritten whole
    // rather than appended to.
    QObject::connect(w->txtKeywordList->document(), &QTextDocument::contentsChange, w,
                     [&added](int, int, int chars) { added += chars; });
    // The second option joins a site's keywords with commas on one line instead of one per line.
    TestSupport::clickOn(w->Option1[1]);
    // The line break in the keywords reaches the query as '+', as the paths below show.
    run(u"line\r\nbreak"_s);
    EXPECT_EQ(box(), u"\r\nseo,web,promotion\r\na,b\r\n"_s);
    // Each site's keywords are appended: the list is never set, and laid out, again whole (the
    // one character more is the empty list's line, cleared at the start).
    EXPECT_EQ(added, w->txtKeywordList->toPlainText().size() + 1);
    EXPECT_EQ(status(), u"Done"_s);
    EXPECT_EQ(requestedPaths(), QStringList({u"/search?q=line+break&n=10"_s, u"/s1"_s, u"/s3"_s, u"/s2"_s}));
    EXPECT_EQ(env.dialogs.shown().size(), 1);
    // The history keeps the typed text with its line break.
    EXPECT_EQ(w->cboKeywords->itemText(0), u"line\r\nbreak"_s);
}

TEST_F(KeywordBuilder, ResultPageThatGivesNothingEndsTheRunWithItsReason)
{
    const struct {
        QString engineURL;
        QByteArray anchors;
        QString status;
    } cases[] = {
        {u"http://127.0.0.1:"_s + QString::number(m_refused.port()) + u'/', "", u"Done: no result page (no connection)"_s},
        {QString(), "Nothing Found<a href=http://x/>x</a>", u"Done: the result page listed no sites"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // Each case rewrites the engine file before open(), so the new window reads that case's
        // engine.
        writeEngine(3, c.engineURL);
        anchors = c.anchors;
        env.dialogs.clearLog();
        open();
        run();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(box(), QString());
        EXPECT_EQ(env.dialogs.prompts(), QStringList({u"Done !"_s}));
        delete w;
    }
    // The first case's search went to the refused port, so only the second reached this server,
    // and it asked for no site.
    EXPECT_EQ(requestedPaths().filter(u"/search"_s).size(), 1);
    EXPECT_EQ(requestedPaths().size(), 1);
}

TEST_F(KeywordBuilder, CancelStopsTheRunWhetherAFetchOrTheTimerIsPending)
{
    writeEngine(3);
    // /silent comes first, so the first pass can cancel while that fetch hangs.
    anchors = "<a href=http://" + host.toLatin1() + "/silent>S</a><a href=http://" + host.toLatin1() + "/s1>1</a>";
    open();
    for (const bool duringFetch : {true, false}) {
        SCOPED_TRACE(duringFetch ? "during a fetch" : "while the timer is pending");
        // The server keeps every request, so each pass counts from what the earlier pass left.
        const qsizetype before = server.requests().size();
        w->cboKeywords->setEditText(u"x"_s);
        TestSupport::clickOn(w->Command1[0]);
        EXPECT_EQ(w->Command1[0]->text(), u"&Cancel"_s);
        EXPECT_EQ(w->txtKeywordList->viewport()->cursor().shape(), Qt::WaitCursor);
        // The wait cursor is shown over the list, but the button keeps the arrow, since clicking
        // it now cancels.
        EXPECT_EQ(w->Command1[0]->cursor().shape(), Qt::ArrowCursor);
        if (duringFetch)
            ASSERT_TRUE(server.waitForRequests(static_cast<int>(before) + 2, kRunMs));
        else
            ASSERT_TRUE(Platform::waitUntil([this] { return w->Timer1.enabled(); }, kRunMs));
        TestSupport::clickOn(w->Command1[0]);
        EXPECT_EQ(w->Command1[0]->text(), u"&Get"_s);
        EXPECT_FALSE(w->Timer1.enabled());
        const qsizetype asked = server.requests().size();
        // The longer pause after a fetch lets a late time-out show up, either as a request for /s1
        // or as a box.
        settle(duringFetch ? 2500 : 500);
        EXPECT_EQ(server.requests().size(), asked);
        // No message answer was queued, so any box after a cancel would show here.
        EXPECT_TRUE(env.dialogs.shown().isEmpty());
        EXPECT_EQ(box(), QString());
        EXPECT_EQ(status(), u"Cancelled"_s);
        EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
    }
}

TEST_F(KeywordBuilder, EnterInTheKeywordBoxStartsOneRun)
{
    writeEngine(1);
    anchors = "<a href=http://" + host.toLatin1() + "/s1>1</a>";
    open();
    env.dialogs.answerMessage(Platform::Ok);
    w->cboKeywords->setEditText(u"seo"_s);
    // Return in the keyword box starts a run just as the Get button does.
    QTest::keyClick(w->cboKeywords, Qt::Key_Return);
    EXPECT_TRUE(w->running());
    ASSERT_TRUE(Platform::waitUntil([this] { return !w->running(); }, kRunMs));
    EXPECT_EQ(requestedPaths(), QStringList({u"/search?q=seo&n=10"_s, u"/s1"_s}));
    // One history entry means Return started a single run and added the text once.
    EXPECT_EQ(w->cboKeywords->count(), 1);
}

// During a run Enter and Esc leave it alone; an idle window closes on Esc.
TEST_F(KeywordBuilder, EnterAndEscNeverStopARun)
{
    writeEngine(1);
    anchors = "<a href=http://" + host.toLatin1() + "/silent>S</a>";
    open();
    w->cboKeywords->setEditText(u"x"_s);
    TestSupport::clickOn(w->Command1[0]);
    ASSERT_TRUE(w->running());
    // Return and Esc go to both the keyword box and the button while the run is waiting on
    // /silent.
    for (QWidget *target : {static_cast<QWidget *>(w->cboKeywords), static_cast<QWidget *>(w->Command1[0])})
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(target, key);
    EXPECT_TRUE(w->running());
    EXPECT_TRUE(w->isVisible());
    // Only a click on the button cancels the run.
    TestSupport::clickOn(w->Command1[0]);
    EXPECT_FALSE(w->running());
    // When idle, Esc in the keyword box closes the window.
    QTest::keyClick(w->cboKeywords, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// Tab follows the layout and leaves the keyword list instead of typing into it.
TEST_F(KeywordBuilder, TabMovesThroughTheWindowInLayoutOrder)
{
    writeEngine(1);
    open();
    // The window must be active for setFocus and Tab to move focus.
    QApplication::setActiveWindow(w);
    w->cboKeywords->setFocus();
    const QList<QWidget *> expected = {w->Command1[0], w->Option1[0], w->txtKeywordList, w->Command1[2],
                                       w->Command1[1], w->cboKeywords};
    QList<QWidget *> visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // Focus lands on the combo box's line edit, which is counted as the combo box itself.
        visited.append(focus == w->cboKeywords->lineEdit() ? w->cboKeywords : focus);
    }
    EXPECT_EQ(visited, expected);
    // Tab moved focus out of the list without inserting a tab character.
    EXPECT_TRUE(w->txtKeywordList->toPlainText().isEmpty());
}

TEST_F(KeywordBuilder, NoEngineOrADeclinedPromptFetchesNothing)
{
    // With no engine file, open() itself shows the corrupted-data box, so its answer is queued
    // first.
    env.dialogs.answerMessage(Platform::Ok);
    open();   // no engine file at all
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"Engine data file is corrupted"_s));
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(w->Command1[0]);
    // Get with no engine only adds one more box.
    EXPECT_EQ(env.dialogs.shown().size(), 2);
    delete w;

    // "Engine" names a section the file lacks: nothing to query.
    env.writeFile(rankingEngineFilePath(), "[KeywordBuilder]\r\nEngine=Absent\r\nNumOfURLs=3\r\n");
    open();
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(w->Command1[0]);
    // A section that the Engine key names but that is absent is handled the same way: one box, no
    // request.
    EXPECT_EQ(env.dialogs.shown().size(), 3);
    delete w;

    writeEngine(3);
    // With this preference set, Get first asks whether the machine is connected; the No queued
    // below declines it.
    myPreference().setPromptConnection(1);
    open();
    env.dialogs.answerMessage(Platform::No);
    w->cboKeywords->setEditText(u"kept"_s);
    TestSupport::clickOn(w->Command1[0]);
    EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(u"Please make sure you are connected"_s));
    EXPECT_FALSE(w->running());
    settle(100);
    // A declined prompt sends nothing, even after a pause for late requests.
    EXPECT_EQ(server.requests().size(), 0);
    delete w;
    // The keywords go into the history even though the run was declined.
    EXPECT_EQ(modCommon::readINIValue(modCommon::historyFile(), u"KeywordBuilder"_s, u"1"_s), u"kept"_s);
}

TEST_F(KeywordBuilder, SavedListGetsItsNameAndAsksBeforeReplacing)
{
    writeEngine(3);
    open();
    modCommon::setMultiLineText(w->txtKeywordList, u"\r\nseo\r\nweb"_s);
    const QString folder = env.root() + u"/out/"_s;
    QDir().mkpath(folder);
    const struct {
        QString chosen;
        int filter;
        QString stored;
    } cases[] = {
        {u"list"_s, 1, u"list.txt"_s}, {u"other.TXT"_s, 1, u"other.TXT"_s}, {u"plain"_s, 2, u"plain"_s}};
    for (const auto &c : cases) {
        env.dialogs.answerFile(folder + c.chosen, c.filter);
        TestSupport::clickOn(w->Command1[2]);
        // The saved text gets a closing CRLF after the list's last line.
        EXPECT_EQ(Platform::readTextFile(folder + c.stored), u"\r\nseo\r\nweb\r\n"_s) << c.stored.toStdString();
    }
    // The first save dialog opens in the program folder's Keywords folder, which the save creates.
    EXPECT_EQ(env.dialogs.shown()[0].defaultText, env.programFolder() + u"Keywords/"_s);
    EXPECT_TRUE(QFileInfo(env.programFolder() + u"Keywords"_s).isDir());
    EXPECT_EQ(status(), u"Save"_s);

    modCommon::setMultiLineText(w->txtKeywordList, u"new"_s);
    // Both answers show the replace box. After No the file is left alone, and after Yes it is
    // replaced, so it ends holding "new\r\n".
    for (const int button : {int(Platform::No), int(Platform::Yes)}) {
        env.dialogs.answerFile(folder + u"list"_s, 1);
        env.dialogs.answerMessage(button);
        TestSupport::clickOn(w->Command1[2]);
        EXPECT_EQ(env.dialogs.shown().last().prompt,
                  u"The file "_s + folder + u"list.txt already exists, do you want to replace it?"_s);
        EXPECT_EQ(env.dialogs.shown().last().title, u"Save URL"_s);
    }
    EXPECT_EQ(Platform::readTextFile(folder + u"list.txt"_s), u"new\r\n"_s);

    // Cleared so the check below shows that a failed save leaves the status empty instead of
    // writing "Save".
    w->StatusBar1->setPanelText(1, QString());
    // While `failing` lives, file writes fail.
    TestSupport::FailingWrites failing;
    env.dialogs.answerFile(folder + u"failed"_s, 1);
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(w->Command1[2]);
    EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(u"saveKeywords_Error: "_s));
    EXPECT_EQ(env.dialogs.shown().last().title, u"Save Keywords"_s);
    EXPECT_EQ(status(), QString());
    // A failed save leaves no file behind.
    EXPECT_FALSE(QFile::exists(folder + u"failed.txt"_s));
}

// Sites' keywords are listed in their pages' encodings; the saved list keeps every letter: the
// code page when it holds them all, else UTF-8 with a byte-order mark.
TEST_F(KeywordBuilder, SitesKeywordsAreReadInTheirEncodingAndSavedWithoutLosingALetter)
{
    writeEngine(3);
    const QByteArray h = host.toLatin1();
    // /u8h's header names UTF-8 while its meta names windows-1252, and the expected letters follow
    // the header. /w declares no charset, and its single byte is listed as ï.
    anchors = "<a href=http://" + h + "/u8>1</a><a href=http://" + h + "/u8h>2</a><a href=http://" + h + "/w>3</a>";
    open();
    run();
    EXPECT_EQ(box(), u"\r\ncaf\u00E9\r\ncr\u00E8me\r\n\u041C\u043E\u0441\u043A\u0432\u0430\r\nna\u00EFve"_s);
    const QString file = env.root() + u"/list.txt"_s;
    // The first list fits the single-byte code page and is saved a byte per letter. The second
    // holds letters outside it and is saved as UTF-8 behind the EF BB BF byte-order mark.
    const struct { QString list; QByteArray saved; } cases[] = {
        {u"caf\u00E9 na\u00EFve"_s, "caf\xE9 na\xEFve\r\n"},
        {u"caf\u00E9 \u043F\u043E\u0438\u0441\u043A"_s, "\xEF\xBB\xBF" "caf\xC3\xA9 \xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA\r\n"},
    };
    for (const auto &c : cases) {
        w->txtKeywordList->setFocus();
        // Selecting all first makes the typing replace the list.
        QTest::keySequence(w->txtKeywordList, QKeySequence::SelectAll);
        TestSupport::typeText(w->txtKeywordList, c.list);
        env.dialogs.answerFile(file, 2);
        // The second pass saves over the first pass's file, so the replace box must be answered
        // Yes.
        if (QFile::exists(file))
            env.dialogs.answerMessage(Platform::Yes);
        TestSupport::clickOn(w->Command1[2]);
        EXPECT_EQ(env.readFile(file), c.saved);
    }
}

// Sites' pages in five other encodings give their keywords' letters.
TEST_F(KeywordBuilder, SitesKeywordsOfEveryDeclaredEncodingAreListedByTheirLetters)
{
    const qsizetype count = std::size(TestSupport::kDeclaredPages);
    writeEngine(int(count));
    QString expected;
    for (qsizetype i = 0; i < count; ++i) {
        // The handler reads only the last character of "/declaredN", so this holds for at most ten
        // pages.
        anchors += "<a href=http://" + host.toLatin1() + "/declared" + QByteArray::number(i) + ">x</a>";
        expected += u"\r\n"_s + TestSupport::kDeclaredPages[i].letters;
    }
    open();
    run();
    EXPECT_EQ(box(), expected);
}
