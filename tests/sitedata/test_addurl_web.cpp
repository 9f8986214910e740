// Adding URL rows from the links of a fetched page: link scanning, resolution against the page
// address, filters, and the fetch through servers on 127.0.0.1 including a cancel.
#include "support/LoopbackServer.h"
#include "support/StalledListener.h"
#include "support/TestEnvironment.h"
#include "support/UserInput.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/clsPreference.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/KeyedListView.h"
#include "sitedata/frmAddURLFromWeb.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;
using TestSupport::VelquistTest;

namespace {

// Upper bound in milliseconds for waiting on the server to see requests and on the dialog to
// finish.
constexpr int kWaitMs = 8000;

// The sample page mixes double-quoted, single-quoted and unquoted hrefs. It also has
// root-absolute, "../" and "./" links, a link tag, a fragment, an external http address, and
// mailto, javascript and ftp links. Of its thirteen hrefs, ten become rows.
const QByteArray kSamplePage =
    "<html><head><link href=\"style.css\" rel=stylesheet></head><body>\r\n"
    "<a href=\"about.htm\">About</a> <a HREF='shop/boots.htm'>Boots</a> <a href=contact.htm>C</a>\r\n"
    "<a href=\"/root.htm\">Root</a> <a href=\"../up.htm\">Up</a> <a href=\"./here.htm\">Here</a>\r\n"
    "<a href=\"mailto:jane@shoes.example\">Mail</a> <a href=\"http://other.example/\">Other</a>\r\n"
    "<a href=\"#top\">Top</a> <a href=\"cgi-bin/form.cgi\">Form</a>\r\n"
    "<a href=\"javascript:void(0)\">Js</a> <a href=\"ftp://files.example/x\">Ftp</a>\r\n"
    "</body></html>";

// getFullURL takes the page address without its scheme, as in "h/d1/p.htm", and returns the link
// as a full http URL.
QString resolve(const char *page, const char *link)
{
    return frmAddURLFromWeb::getFullURL(QString::fromLatin1(page), QString::fromLatin1(link));
}

class AddFromWeb : public VelquistTest {
protected:
    // Preferences and frmHTTP intervals are set on every test so the fetches behave the same
    // whatever an earlier test left behind.
    void SetUp() override
    {
        myPreference().setTimeOut(2);
        myPreference().setAccessType(0);
        myPreference().setProxy(QString());
        frmHTTP::setIntervals({10, 300, 1500});
        dialog = new frmAddURLFromWeb(&urls);
        ASSERT_TRUE(TestSupport::showWindow(dialog));
    }
    void TearDown() override
    {
        delete dialog;
        // Clears the busy pointer so that a test failing mid-fetch does not leave it set for the
        // next test.
        Platform::setBusyPointer(false);
    }

    void get(const QString &url)
    {
        dialog->txtWebURL->setText(url);
        // The dialog closes after a run: each run opens it again.
        ASSERT_TRUE(TestSupport::showWindow(dialog));
        TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::GetButton]);
    }
    // The dialog becomes Accepted when it has added the links and closed. This returns false if
    // that has not happened after kWaitMs.
    bool waitForDone() { return Platform::waitUntil([this] { return dialog->result() == QDialog::Accepted; }, kWaitMs); }
    // The predicate is never true, so this just runs the event loop for ms. That lets late replies
    // and callbacks be delivered before the checks.
    static void settle(int ms) { Platform::waitUntil([] { return false; }, ms); }
    QStringList urlTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItem *row : urls.rows())
            texts << row->text(0);
        return texts;
    }

    KeyedListView urls;
    frmAddURLFromWeb *dialog = nullptr;
};

} // namespace

TEST(AddFromWebLinks, RelativeLinksResolveAgainstThePageFolder)
{
    EXPECT_EQ(resolve("h/d1/d2/p.htm", "x.htm"), u"http://h/d1/d2/x.htm"_s);
    EXPECT_EQ(resolve("h/d1/d2/p.htm", "sub/x.htm"), u"http://h/d1/d2/sub/x.htm"_s);
    EXPECT_EQ(resolve("h/d1/d2/p.htm", "./x.htm"), u"http://h/d1/d2/x.htm"_s);
    EXPECT_EQ(resolve("h/d1/d2/p.htm", "../x"), u"http://h/d1/x"_s);
    EXPECT_EQ(resolve("h/d1/d2/p.htm", "../../x"), u"http://h/x"_s);
    EXPECT_EQ(resolve("h/d1/d2/", "../x"), u"http://h/d1/x"_s);
    EXPECT_EQ(resolve("shoes.example", "about.htm"), u"http://shoes.example/about.htm"_s);
    EXPECT_EQ(resolve("127.0.0.1:8080/shop/", "boots.htm"), u"http://127.0.0.1:8080/shop/boots.htm"_s);
    // A link keeps its escapes as the page wrote them.
    EXPECT_EQ(resolve("host/dir/p.htm", "my%20page.htm"), u"http://host/dir/my%20page.htm"_s);
    EXPECT_EQ(resolve("host/dir/", "caf%C3%A9.htm?q=a%2Fb"), u"http://host/dir/caf%C3%A9.htm?q=a%2Fb"_s);
    // Dot segments in a root-absolute path are removed, so /a/../b/./c%2F.htm becomes /b/c%2F.htm.
    // The escaped %2F is kept as text and not taken as a separator.
    EXPECT_EQ(resolve("host/dir/p.htm", "/a/../b/./c%2F.htm"), u"http://host/b/c%2F.htm"_s);
}

TEST(AddFromWebLinks, LinksNeverClimbAboveTheHostNorThroughTheQuery)
{
    // Three "../" against two folders stops at the host. Slashes after "?" or "#" in the page
    // address do not make folders, so "h/p.asp?u=a/b" has h/ as its folder.
    EXPECT_EQ(resolve("h/d1/d2/p.htm", "../../../x"), u"http://h/x"_s);
    EXPECT_EQ(resolve("h/p.asp?u=a/b", "y.htm"), u"http://h/y.htm"_s);
    EXPECT_EQ(resolve("h/p.asp?u=a/b", "../y"), u"http://h/y"_s);
    EXPECT_EQ(resolve("h/d/p.htm#part/two", "y.htm"), u"http://h/d/y.htm"_s);
}

TEST(AddFromWebLinks, RootAbsoluteAndSchemeRelativeLinks)
{
    EXPECT_EQ(resolve("h/d/p.htm", "/root.htm"), u"http://h/root.htm"_s);
    // A link starting with "//" takes "http:". An absolute http or https link is kept with its own
    // letter case.
    EXPECT_EQ(resolve("h/d/p.htm", "//cdn.example/a.js"), u"http://cdn.example/a.js"_s);
    EXPECT_EQ(resolve("h/d/p.htm", "HTTPS://Other.example/"), u"HTTPS://Other.example/"_s);
    // Only "http:" and "https:" make a link absolute.
    EXPECT_EQ(resolve("h/d/p.htm", "http-status.htm"), u"http://h/d/http-status.htm"_s);
    EXPECT_EQ(resolve("h/d/p.htm", "https.htm?x=http://y"), u"http://h/d/https.htm?x=http://y"_s);
    // The link is cut at its first quote or line break, and a leading quote is dropped. This
    // undoes the raw form pageLinks returns, such as `d.htm" class="x"`.
    EXPECT_EQ(resolve("h/d/p.htm", "\"quoted.htm\""), u"http://h/d/quoted.htm"_s);
    EXPECT_EQ(resolve("h/d/p.htm", "a.htm\" class=\"x\""), u"http://h/d/a.htm"_s);
    EXPECT_EQ(resolve("h/d/p.htm", "b.htm'"), u"http://h/d/b.htm"_s);
    EXPECT_EQ(resolve("h/d/p.htm", "c.htm\r\nrest"), u"http://h/d/c.htm"_s);
}

// For every href= (in any case), pageLinks returns the text up to the closing ">", without the
// opening quote. The closing quote and any later attributes are kept. "tail.htm" has no ">" after
// it, and neither has the bare "<a href=", so both give nothing.
TEST(AddFromWebLinks, ScanTakesEveryHrefWithoutItsOpeningQuote)
{
    const QStringList links = frmAddURLFromWeb::pageLinks(QString::fromLatin1(
        "<a href=\"a.htm\"><a HREF='b.htm'><a href=c.htm><a href=\"d.htm\" class=\"x\"><a href=\"tail.htm\""));
    EXPECT_EQ(links, QStringList({u"a.htm\""_s, u"b.htm'"_s, u"c.htm"_s, u"d.htm\" class=\"x\""_s}));
    EXPECT_TRUE(frmAddURLFromWeb::pageLinks(u"text without links"_s).isEmpty());
    EXPECT_TRUE(frmAddURLFromWeb::pageLinks(u"<a href="_s).isEmpty());
}

// True only when the link starts with a scheme other than http or https. A colon after "?" or
// after "/" is not a scheme.
TEST(AddFromWebLinks, OnlyHttpSchemesCount)
{
    EXPECT_TRUE(frmAddURLFromWeb::hasOtherScheme(u"mailto:a@b"_s));
    EXPECT_TRUE(frmAddURLFromWeb::hasOtherScheme(u"JavaScript:go()"_s));
    EXPECT_TRUE(frmAddURLFromWeb::hasOtherScheme(u"ftp://x/y"_s));
    EXPECT_FALSE(frmAddURLFromWeb::hasOtherScheme(u"http://x/"_s));
    EXPECT_FALSE(frmAddURLFromWeb::hasOtherScheme(u"HTTPS://x/"_s));
    EXPECT_FALSE(frmAddURLFromWeb::hasOtherScheme(u"page.htm?a=b:c"_s));
    EXPECT_FALSE(frmAddURLFromWeb::hasOtherScheme(u"/x:y"_s));
}

TEST_F(AddFromWeb, LoadPresetsTheAddress)
{
    EXPECT_EQ(dialog->txtWebURL->text(), u"www."_s);
    EXPECT_EQ(dialog->windowTitle(), u"Add URL from Web"_s);
    // loadedInstance points at the live dialog. DialogDestroyedWhileFetchingIsNotCalledBack checks
    // that it turns null when the dialog is deleted.
    EXPECT_EQ(frmAddURLFromWeb::loadedInstance(), dialog);
}

TEST_F(AddFromWeb, TabFollowsTheControlsRowByRow)
{
    QStringList order;
    QWidget *at = dialog->txtWebURL;
    // Walks the focus chain from txtWebURL and keeps the widgets that take Tab focus. The walk
    // stops on returning to the start, or after 20 names in case the chain never closes.
    do {
        if (at->focusPolicy() & Qt::TabFocus)
            order << at->objectName();
        at = at->nextInFocusChain();
    } while (at != dialog->txtWebURL && order.size() < 20);
    EXPECT_EQ(order.join(u' '), u"txtWebURL Command1_2 txtKeyword Command1_0 lstKeywords Command1_1 Command1_3"_s);
}

TEST_F(AddFromWeb, FetchedPageAddsItsResolvedLinksAndCloses)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kSamplePage));
    get(u"http://"_s + server.hostPort() + u"/shop/index.htm"_s);
    ASSERT_TRUE(waitForDone());
    ASSERT_EQ(server.requests().size(), 1);
    // The fetch sends a plain HTTP/1.0 GET for the path of the typed address.
    EXPECT_TRUE(server.requests()[0].startsWith("GET /shop/index.htm HTTP/1.0\r\n"));
    const QString base = u"http://"_s + server.hostPort();
    // Rows follow the order of the hrefs, so the link tag's style.css comes first. "#top" is
    // appended to the page address. The mailto, javascript and ftp links are dropped, and the
    // external http link is kept as written.
    EXPECT_EQ(urlTexts(), QStringList({base + u"/shop/style.css"_s, base + u"/shop/about.htm"_s,
                                       base + u"/shop/shop/boots.htm"_s, base + u"/shop/contact.htm"_s,
                                       base + u"/root.htm"_s, base + u"/up.htm"_s, base + u"/shop/here.htm"_s,
                                       u"http://other.example/"_s, base + u"/shop/index.htm#top"_s,
                                       base + u"/shop/cgi-bin/form.cgi"_s}));
    // Rows from the web carry an empty tag, unlike rows from a local folder, which carry the file
    // path.
    EXPECT_TRUE(Platform::itemTag(urls.rows().first()).isEmpty());
    EXPECT_EQ(dialog->StatusBar1->panelText(1), u"Done"_s);
    EXPECT_FALSE(Platform::isBusyPointer());
    EXPECT_FALSE(dialog->fetching());
}

TEST_F(AddFromWeb, LinksResolveAgainstTheAddressTheRedirectsEndedAt)
{
    LoopbackServer server;
    // "/shop" answers with a 301 to "/shop/". Had the links resolved against "/shop" instead,
    // boots.htm would land at the host root rather than inside shop/.
    server.setHandler([](QTcpSocket *client, const QByteArray &request) {
        const QByteArray path = request.split(' ').value(1);
        if (path == "/shop")
            client->write(LoopbackServer::httpReply(301, "", "Location: /shop/\r\n"));
        else
            client->write(LoopbackServer::httpReply(200, "<a href=boots.htm>B</a><a href=\"http-status.htm\">S</a>"));
        client->disconnectFromHost();
    });
    get(server.hostPort() + u"/shop"_s);
    ASSERT_TRUE(waitForDone());
    const QString folder = u"http://"_s + server.hostPort() + u"/shop/"_s;
    EXPECT_EQ(urlTexts(), QStringList({folder + u"boots.htm"_s, folder + u"http-status.htm"_s}));
}

// The page address loses its scheme, but an https page is refused as one, blanks typed around it
// or not: one box, nothing asked of the server, no rows, and the dialog stays open.
TEST_F(AddFromWeb, AnHttpsPageIsRefusedWithItsBox)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kSamplePage));
    // Both typed forms are refused. The expected prompt uses the trimmed address, so blanks around
    // it must not reach the message.
    for (const QString &typed : {u" https://%1/shop/ "_s, u"HTTPS://%1/"_s}) {
        const QString address = typed.arg(server.hostPort()).trimmed();
        SCOPED_TRACE(address.toStdString());
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        get(typed.arg(server.hostPort()));
        EXPECT_EQ(env.dialogs.prompts(),
                  QStringList{address + u" is an https address; Velquist reaches pages over plain HTTP only."_s});
        EXPECT_FALSE(dialog->fetching());
        EXPECT_EQ(dialog->StatusBar1->panelText(1), QString());
        EXPECT_TRUE(dialog->isVisible());
    }
    // Gives any stray connection time to reach the server before checking that none was made.
    settle(200);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(urls.topLevelItemCount(), 0);
}

TEST_F(AddFromWeb, FilterStringsLeaveMatchingLinksOutAndFetchingTwiceAddsNoDuplicate)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kSamplePage));
    dialog->txtKeyword->setText(u"CGI-BIN"_s);
    // The filter is added in capitals and still leaves out the lower-case "cgi-bin" link, so
    // matching ignores case. The empty filter put straight into the list must not leave out every
    // link. That gives 9, the ten sample rows less form.cgi.
    TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::AddButton]);
    dialog->lstKeywords->addItem(QString());
    get(server.hostPort() + u"/"_s);
    ASSERT_TRUE(waitForDone());
    const int first = urls.topLevelItemCount();
    EXPECT_EQ(first, 9);
    for (const QString &text : urlTexts())
        EXPECT_FALSE(text.contains(u"cgi-bin"_s)) << text.toStdString();

    // Resetting the result lets waitForDone wait for the second run's own acceptance. The
    // unchanged count shows that no duplicates were added.
    dialog->setResult(QDialog::Rejected);
    get(server.hostPort() + u"/"_s);
    ASSERT_TRUE(waitForDone());
    EXPECT_EQ(urls.topLevelItemCount(), first);
}

TEST_F(AddFromWeb, PageWithoutLinksAddsNothingAndCloses)
{
    LoopbackServer server;
    // The trailing "href=" has no ">" after it, so it yields no link and the run still finishes
    // with "Done".
    server.replyWith(LoopbackServer::httpReply(200, "<html><body>No links here. href="));
    get(server.hostPort() + u"/"_s);
    ASSERT_TRUE(waitForDone());
    EXPECT_EQ(urls.topLevelItemCount(), 0);
    EXPECT_EQ(dialog->StatusBar1->panelText(1), u"Done"_s);
}

TEST_F(AddFromWeb, CancelWhileFetchingStopsTheFetchAndALatePageAddsNothing)
{
    LoopbackServer server;
    QList<QTcpSocket *> clients;
    // The handler keeps the sockets without answering, so the fetch stays pending until the test
    // replies.
    server.setHandler([&clients](QTcpSocket *client, const QByteArray &) { clients.append(client); });
    get(server.hostPort() + u"/slow.htm"_s);
    ASSERT_TRUE(server.waitForRequests(1, kWaitMs));
    EXPECT_TRUE(dialog->fetching());
    // The status shows the address as typed, without a scheme.
    EXPECT_EQ(dialog->StatusBar1->panelText(1), u"Connecting to : "_s + server.hostPort() + u"/slow.htm"_s);
    TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::CancelButton]);
    // Cancel clears fetching and the busy pointer at once, without waiting for the server.
    EXPECT_FALSE(dialog->fetching());
    EXPECT_FALSE(Platform::isBusyPointer());
    // The server answers after all: nobody takes the page.
    for (QTcpSocket *client : clients) {
        client->write(LoopbackServer::httpReply(200, kSamplePage));
        client->disconnectFromHost();
    }
    // The late replies are delivered during settle, and the cancelled fetch must not turn them
    // into rows.
    settle(600);
    EXPECT_EQ(urls.topLevelItemCount(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AddFromWeb, CancelWhileStillConnectingAddsNothingWhenThePageArrives)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kSamplePage));
    // The user cancels from the event loop that waits for the connection.
    QTimer::singleShot(0, dialog, [this] { TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::CancelButton]); });
    get(server.hostPort() + u"/"_s);
    settle(600);
    EXPECT_EQ(urls.topLevelItemCount(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(Platform::isBusyPointer());
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(AddFromWeb, CancelDuringASlowConnectCutsItAtOnceWithoutAnError)
{
    TestSupport::StalledListener listener;
    // The test needs listener.full() to hold before it goes on.
    ASSERT_TRUE(listener.full());
    // With a 20-second time-out and a cancel at 100 ms, finishing under the 5000 ms bound shows
    // that the cancel itself ended the connect.
    myPreference().setTimeOut(20);
    QTimer::singleShot(100, dialog, [this] { TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::CancelButton]); });
    const qint64 start = Platform::tickCount();
    get(u"127.0.0.1:"_s + QString::number(listener.port()) + u"/"_s);
    // The connect was given up at the cancel, not at its 20 s time-out, and the user's own
    // cancel is not reported as a connect error.
    EXPECT_LT(Platform::tickCount() - start, 5000);
    EXPECT_FALSE(dialog->fetching());
    EXPECT_FALSE(Platform::isBusyPointer());
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AddFromWeb, DialogDestroyedWhileFetchingIsNotCalledBack)
{
    LoopbackServer server;
    QList<QTcpSocket *> clients;
    server.setHandler([&clients](QTcpSocket *client, const QByteArray &) { clients.append(client); });
    get(server.hostPort() + u"/slow.htm"_s);
    ASSERT_TRUE(server.waitForRequests(1, kWaitMs));
    // Nulling the pointer makes TearDown's delete a no-op.
    delete dialog;
    dialog = nullptr;
    EXPECT_EQ(frmAddURLFromWeb::loadedInstance(), nullptr);
    // Replies sent after the dialog is gone are delivered during settle and must add nothing.
    for (QTcpSocket *client : clients) {
        client->write(LoopbackServer::httpReply(200, kSamplePage));
        client->disconnectFromHost();
    }
    settle(600);
    EXPECT_EQ(urls.topLevelItemCount(), 0);
}

TEST_F(AddFromWeb, FiltersAreAddedWithEnterAndRemovedBySelection)
{
    // One Ok is queued for the box that the empty filter raises.
    env.dialogs.answerMessage(Platform::Ok);
    TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::AddButton]);
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_EQ(env.dialogs.shown()[0].prompt, u"Please enter a Filter string you want to add."_s);
    EXPECT_EQ(dialog->lstKeywords->count(), 0);

    // Return in the keyword box adds the text. A repeated filter is added again, so three entries
    // result.
    for (const char *filter : {"cgi-bin", "images", "cgi-bin"}) {
        dialog->txtKeyword->setText(QString::fromLatin1(filter));
        QTest::keyClick(dialog->txtKeyword, Qt::Key_Return);
    }
    ASSERT_EQ(dialog->lstKeywords->count(), 3);
    dialog->lstKeywords->item(0)->setSelected(true);
    dialog->lstKeywords->item(2)->setSelected(true);
    // Remove takes out every selected entry. Removing entries 0 and 2 leaves only "images".
    TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::RemoveButton]);
    ASSERT_EQ(dialog->lstKeywords->count(), 1);
    EXPECT_EQ(dialog->lstKeywords->item(0)->text(), u"images"_s);
}
