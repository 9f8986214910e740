// Custom-category engines: reading directory pages, and browsing them on the category tab through
// a proxy on 127.0.0.1 that serves the directories' pages.
#include "support/LoopbackServer.h"
#include "support/RefusedPort.h"
#include "support/UserInput.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "core/clsPreference.h"
#include "mainwindow/CustomCategoryBrowser.h"
#include "mainwindow/SitePages.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/KeyedListView.h"
#include "sitedata/EngineCollection.h"
#include "sitedata/MainObjectFixture.h"
#include "sitedata/clsMainCustomCategory.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using namespace clsMainCustomCategory;
using TestSupport::LoopbackServer;

namespace {

// Upper bound in milliseconds for each wait on a fetch. Platform::waitUntil returns false once it
// passes, so a fetch that never ends fails the test instead of hanging it.
constexpr int kWaitMs = 8000;

// Page with two relative anchors (one wrapped in bold markup), an absolute link to another host,
// and a suggest link whose query carries the space id. Reading it as "Summit Directory" under
// "/Business/" gives the rows Shoes and Boots and the space id 12345.
const QString kCategoryPage = u"<html><body>\r\n"
                              "<a href=\"/Business/Retail/Shoes/\"><b>Shoes</b></a>\r\n"
                              "<a href=\"/Business/Retail/Boots/\">Boots</a>\r\n"
                              "<a href=\"http://elsewhere.example/\">Elsewhere</a>\r\n"
                              "<a href=\"http://add.dir.example/fast/add?12345\">Suggest a site</a>\r\n"
                              "</body></html>"_s;

// Flattens rows to "text=tag" strings so a whole list compares in one EXPECT_EQ. For example, the
// row Shoes with tag /Business/Retail/Shoes/ becomes "Shoes=/Business/Retail/Shoes/".
QStringList texts(const QList<CategoryRow> &rows)
{
    QStringList result;
    for (const CategoryRow &row : rows)
        result << row.text + u'=' + row.tag;
    return result;
}

// A proxy that serves pages by their absolute address and records what was asked.
class DirectoryProxy {
public:
    // Each test that builds a DirectoryProxy points the shared preferences at this server's host
    // and port after the fixture's own setup. Every later category fetch then arrives here as a
    // proxy request.
    DirectoryProxy()
    {
        server.setHandler([this](QTcpSocket *client, const QByteArray &request) {
            const QByteArray url = request.split(' ').value(1);
            asked.append(QString::fromLatin1(url));
            // A held client is left unanswered so a test can change the window's state before the
            // page arrives. The request is still recorded in asked.
            if (holdReplies) {
                held.append(client);
                return;
            }
            // Addresses with no entry in pages still get a 200 with an empty page. A fetch the
            // test did not prepare then ends normally with no rows, instead of as a failure.
            client->write(pages.contains(url) ? LoopbackServer::httpReply(200, pages.value(url))
                                              : LoopbackServer::httpReply(200, "<html></html>"));
            // Closing the connection marks the end of the reply body.
            client->disconnectFromHost();
        });
        myPreference().setTimeOut(2);
        myPreference().setAccessType(2);
        myPreference().setProxy(server.host());
        myPreference().setPort(server.port());
        frmHTTP::setIntervals({10, 300, 1500});
    }
    // Answers every held client with the same page, then empties the list, so a second call writes
    // nothing.
    void releaseHeld(const QByteArray &page)
    {
        for (QTcpSocket *client : held) {
            client->write(LoopbackServer::httpReply(200, page));
            client->disconnectFromHost();
        }
        held.clear();
    }

    LoopbackServer server;
    // Keys are the exact absolute addresses as sent in the request line, compared byte for byte,
    // case included.
    QHash<QByteArray, QByteArray> pages;
    // Every request in arrival order, held ones included. Tests index it to check which level was
    // fetched at each step.
    QStringList asked;
    bool holdReplies = false;
    QList<QTcpSocket *> held;
};

// Loads the sample engines and categories, then opens the category tab and its custom page. The
// list views must be on screen for the double clicks below.
class CustomCategoryBrowsing : public MainObjectTest {
protected:
    void SetUp() override
    {
        MainObjectTest::SetUp();
        installSample();
        ASSERT_TRUE(main->loadEngineCategory());
        ASSERT_TRUE(main->loadEngines());
        browser = w->sitePages->customCategories;
        ASSERT_TRUE(showSitePages());
        // The outer tab is shown before the page inside it.
        TestSupport::showPageOf(w->SSTab1, w->tabCategory);
        TestSupport::showPageOf(w->tabCategory, w->lsvCustomMainCategory);
    }
    void TearDown() override
    {
        Platform::setBusyPointer(false);
        MainObjectTest::TearDown();
    }

    // findText gives -1 for a name not in the combo. chooseEngine asserts on that before choosing.
    // spaceIdOf and categoryOf use the same index into main->myCustomEngine, so they rely on both
    // lists keeping one order.
    int engineIndex(const QString &name) const { return w->cboCustomEngines->findText(name); }
    void chooseEngine(const QString &name)
    {
        // An ASSERT inside a helper returns only from the helper. The test goes on, with the fatal
        // failure recorded.
        ASSERT_GE(engineIndex(name), 0) << name.toStdString();
        TestSupport::chooseItem(w->cboCustomEngines, engineIndex(name));
    }
    // Linear search on column 0. It returns the first row whose text matches, or nullptr when none
    // does.
    QTreeWidgetItem *rowNamed(KeyedListView *list, const QString &text) const
    {
        for (QTreeWidgetItem *row : list->rows())
            if (row->text(0) == text)
                return row;
        return nullptr;
    }
    // Double-clicking a top row starts the fetch of that category's page.
    void openTop(const QString &text)
    {
        QTreeWidgetItem *row = rowNamed(w->lsvCustomMainCategory, text);
        ASSERT_TRUE(row) << text.toStdString();
        TestSupport::doubleClickRow(w->lsvCustomMainCategory, row);
    }
    void openSub(const QString &text)
    {
        QTreeWidgetItem *row = rowNamed(w->lsvCustomSubCategory, text);
        ASSERT_TRUE(row) << text.toStdString();
        TestSupport::doubleClickRow(w->lsvCustomSubCategory, row);
    }
    // Both conditions are needed. The request reaches the proxy before the reply is handled, so a
    // count alone would let checks run while the rows are still being filled.
    bool waitForAsked(const DirectoryProxy &proxy, int count)
    {
        return Platform::waitUntil([&] { return proxy.asked.size() >= count && !frmHTTP::loadedInstance(); }, kWaitMs);
    }
    // Same "text=tag" form as texts(), read from the sub-category list, where the tag is the
    // item's stored key.
    QStringList subRows() const
    {
        QStringList result;
        for (QTreeWidgetItem *row : w->lsvCustomSubCategory->rows())
            result << row->text(0) + u'=' + Platform::itemTag(row);
        return result;
    }
    QString spaceIdOf(const QString &engine) const { return main->myCustomEngine[engineIndex(engine)].SpaceID; }
    QString categoryOf(const QString &engine) const { return main->myCustomEngine[engineIndex(engine)].Category; }

    CustomCategoryBrowser *browser = nullptr;
};

} // namespace

TEST(CustomCategoryPages, TopCategoriesAndTheBaseAddress)
{
    // Entries split at '>' into name=tag. The tag "Arts" gains a leading slash and "/Biz" stays as
    // it is. The URL entry becomes the base address instead of a row, and "NoEquals", having no
    // '=', gives nothing.
    const TopCategories top = topCategories(u"Arts=Arts>Biz=/Biz>URL=http://d.example/>NoEquals"_s);
    EXPECT_EQ(texts(top.rows), QStringList({u"Arts=/Arts"_s, u"Biz=/Biz"_s}));
    EXPECT_TRUE(top.hasBaseAddress);
    EXPECT_EQ(top.baseAddress, u"http://d.example/"_s);
    // An empty string yields no rows and no base address.
    const TopCategories none = topCategories(QString());
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_FALSE(none.hasBaseAddress);
}

TEST(CustomCategoryPages, CategoryPageGivesPlainAndMarkedUpAnchorsAndTheSpaceId)
{
    // Markup inside an anchor is dropped from its text. The absolute link and the suggest link
    // give no rows. The suggest link's query supplies the space id, and this engine has no add
    // address.
    const CategoryPage page = readCategoryPage(kCategoryPage, u"Summit Directory"_s, u"/Business/"_s);
    EXPECT_EQ(texts(page.rows),
              QStringList({u"Shoes=/Business/Retail/Shoes/"_s, u"Boots=/Business/Retail/Boots/"_s}));
    EXPECT_TRUE(page.hasSpaceId);
    EXPECT_EQ(page.spaceId, u"12345"_s);
    EXPECT_TRUE(page.addURL.isEmpty());
}

TEST(CustomCategoryPages, AbsoluteLinksAndLinksNamingTheEngineAreNoRows)
{
    // No rows: the first href is absolute, the second names the engine (in lower case, blank
    // included), and the third anchor's text is only blanks. No link carries a '?', so no space id
    // is set.
    const CategoryPage page = readCategoryPage(
        u"<a href=\"http://x.example/a/\">A</a><a href=\"/summit directory/b/\">B</a><a href=\"/c/\">   </a>"_s,
        u"Summit Directory"_s, QString());
    EXPECT_TRUE(page.rows.isEmpty());
    EXPECT_FALSE(page.hasSpaceId);
}

TEST(CustomCategoryPages, AnchorTextAfterItsLastTagIsKept)
{
    // Tags inside an anchor are removed and the text around them joined. "<img ...>Music" reads
    // "Music", and "<b>TV</b> (12)" reads "TV (12)".
    const CategoryPage page = readCategoryPage(u"<a href=\"/Arts/Music/\"><img src=\"f.gif\">Music</a>"
                                               "<a href=\"/Arts/TV/\"><b>TV</b> (12)</a>"_s,
                                               u"X"_s, QString());
    EXPECT_EQ(texts(page.rows), QStringList({u"Music=/Arts/Music/"_s, u"TV (12)=/Arts/TV/"_s}));
}

TEST(CustomCategoryPages, UnclosedAnchorEndsTheReadingAndCaseIsIgnored)
{
    // "<A HREF" is read like "<a href". The anchor Two is never closed and no "</a>" follows
    // anywhere, so reading stops there and Three is lost as well.
    const CategoryPage page = readCategoryPage(
        u"<A HREF=\"/one/\">One</A><a href=\"/two/\">Two<a href=\"/three/\">Three"_s, u"X"_s, QString());
    EXPECT_EQ(texts(page.rows), QStringList({u"One=/one/"_s}));
    // An anchor left open before a closed one ends where the next begins, and an absolute
    // address in the next anchor is not its own.
    const CategoryPage open = readCategoryPage(u"<a href=\"/arts/\">Arts<a href=\"http://x.example/\">X"
                                               "<a href=\"/b/\">B</a>"_s,
                                               u"X"_s, QString());
    EXPECT_EQ(texts(open.rows), QStringList({u"Arts=/arts/"_s, u"B=/b/"_s}));
}

TEST(CustomCategoryPages, OpenDirectoryTakesItsAddLinkAndOnlyRowsBelowTheKey)
{
    // For the open-directory engine only rows under the key "/Arts" are kept, so "/Sports/" is
    // dropped. The add.cgi link is not a row: it becomes addURL, prefixed with kOpenDirectoryHost.
    const CategoryPage page = readCategoryPage(u"<a href=\"/Arts/Painting/\">Painting</a>"
                                               "<a href=\"/Sports/\">Sports</a>"
                                               "<a href=\"/add.cgi?where=Arts\">add URL</a>"_s,
                                               kOpenDirectoryEngine, u"/Arts"_s);
    EXPECT_EQ(texts(page.rows), QStringList({u"Painting=/Arts/Painting/"_s}));
    EXPECT_EQ(page.addURL, kOpenDirectoryHost + u"/add.cgi?where=Arts"_s);
    // Other engines have no add link of that kind and take every relative row.
    const CategoryPage other = readCategoryPage(u"<a href=\"add.cgi\">add URL</a>"_s, u"Summit Directory"_s, u"/Arts"_s);
    EXPECT_TRUE(other.addURL.isEmpty());
    EXPECT_EQ(texts(other.rows), QStringList({u"add URL=add.cgi"_s}));
}

TEST(CustomCategoryPages, SpaceAndCategoryIdsLoseTheirQuotes)
{
    // The id is the text after '?' up to the closing quote. Double or single quotes both end it.
    // With no '?' the whole text before the quote is taken.
    EXPECT_EQ(spaceIdOfLink(u"\"http://add.dir.example/fast/add?12345\">Add"_s), u"12345"_s);
    EXPECT_EQ(spaceIdOfLink(u"'x?77'"_s), u"77"_s);
    EXPECT_EQ(spaceIdOfLink(u"no-question\""_s), u"no-question"_s);
    // "name=index" matches in any case, and the value may be quoted or bare. Another name, or a
    // missing value, gives an empty string.
    EXPECT_EQ(categoryIdOfForm(u"<input type=hidden name=index value=\"42\">"_s), u"42"_s);
    EXPECT_EQ(categoryIdOfForm(u"<input NAME=INDEX Value=7>"_s), u"7"_s);
    EXPECT_EQ(categoryIdOfForm(u"<input name=other value=\"42\">"_s), QString());
    EXPECT_EQ(categoryIdOfForm(u"<input name=index>"_s), QString());
}

TEST(CustomCategoryPages, ParentAndLastSegmentOfAPath)
{
    // "Up" in either case drops the trailing slash and the last segment: "a/b/c/" gives "a/b".
    // "Last" gives that segment, "c".
    EXPECT_EQ(CustomCategoryBrowser::getString(u"a/b/c/"_s, u"Up"_s), u"a/b"_s);
    EXPECT_EQ(CustomCategoryBrowser::getString(u"a/b/c/"_s, u"up"_s), u"a/b"_s);
    EXPECT_EQ(CustomCategoryBrowser::getString(u"a/b/c/"_s, u"Last"_s), u"c"_s);
    // A path with no slash has no parent. A mode that is neither Up nor Last returns the path
    // unchanged.
    EXPECT_EQ(CustomCategoryBrowser::getString(u"abc"_s, u"Up"_s), QString());
    EXPECT_EQ(CustomCategoryBrowser::getString(u"abc"_s, u"x"_s), u"abc"_s);
    EXPECT_EQ(CustomCategoryBrowser::getString(QString(), u"Up"_s), QString());
    EXPECT_EQ(CustomCategoryBrowser::getString(QString(), u"Last"_s), QString());
}

TEST_F(CustomCategoryBrowsing, ChoosingAnEngineShowsItsTopCategoriesAndItsChosenPath)
{
    // The category preset on the entry is what the path box shows once the engine is chosen.
    main->myCustomEngine[engineIndex(u"Summit Directory"_s)].Category = u"Arts/Painting"_s;
    chooseEngine(u"Summit Directory"_s);
    EXPECT_EQ(w->lsvCustomMainCategory->topLevelItemCount(), 4);
    EXPECT_EQ(Platform::itemTag(w->lsvCustomMainCategory->topLevelItem(0)), u"/Arts_and_Humanities"_s);
    // The combo's tag holds the chosen engine's browse address.
    EXPECT_EQ(frmMain::controlTag(w->cboCustomEngines), u"http://www.summit-directory.example/browse"_s);
    EXPECT_EQ(main->CustomEngineIndex(), engineIndex(u"Summit Directory"_s));
    EXPECT_EQ(w->txtCustomCategory->text(), u"Arts/Painting"_s);
    EXPECT_EQ(w->lblReadyToSubmit->text(), u"Please select a category ..."_s);

    // Vertex has no category set, so choosing it empties the box and leaves none of Summit's path
    // behind.
    chooseEngine(u"Vertex Directory"_s);
    EXPECT_EQ(w->txtCustomCategory->text(), QString());
}

TEST_F(CustomCategoryBrowsing, GoingDownAndUpFetchesEachLevelAndKeepsThePath)
{
    DirectoryProxy proxy;
    // The '@' in "Music@" stays part of the row text. The add link's query "99" becomes Summit's
    // space id.
    proxy.pages.insert("http://www.summit-directory.example/Arts_and_Humanities/",
                       "<a href=\"/Arts/Music/\">Music@</a><a href=\"http://add.dir.example/fast/add?99\">Add</a>");
    chooseEngine(u"Summit Directory"_s);
    openTop(u"Arts and Humanities"_s);
    ASSERT_TRUE(waitForAsked(proxy, 1));
    EXPECT_EQ(proxy.asked[0], u"http://www.summit-directory.example/Arts_and_Humanities/"_s);
    // The first row "<< ..." is the way up. Its tag "browse/" is the level above the top page.
    EXPECT_EQ(subRows(), QStringList({u"<< ...=browse/"_s, u"Music@=/Arts/Music/"_s}));
    EXPECT_EQ(spaceIdOf(u"Summit Directory"_s), u"99"_s);
    EXPECT_EQ(w->lblReadyToSubmit->text(), u"Please continue to select"_s);
    EXPECT_EQ(w->lblReadyToSubmit->palette().color(QPalette::WindowText), QColor(Qt::blue));

    openSub(u"Music@"_s);
    ASSERT_TRUE(waitForAsked(proxy, 2));
    EXPECT_EQ(proxy.asked[1], u"http://www.summit-directory.example/Arts/Music/"_s);
    // The path joins the top row's shown name, "Arts and Humanities", with the sub row's text. The
    // underscored address is not used. The same path is stored as the entry's category.
    EXPECT_EQ(w->txtCustomCategory->text(), u"Arts and Humanities/Music"_s);
    EXPECT_EQ(categoryOf(u"Summit Directory"_s), u"Arts and Humanities/Music"_s);

    openSub(u"<< ..."_s);
    ASSERT_TRUE(waitForAsked(proxy, 3));
    // Going up from Arts/Music/ fetches the parent, Arts/, and the up row then points at Arts/.
    EXPECT_EQ(proxy.asked[2], u"http://www.summit-directory.example/Arts/"_s);
    EXPECT_EQ(w->txtCustomCategory->text(), u"Arts and Humanities"_s);
    EXPECT_EQ(subRows().value(0), u"<< ...=Arts/"_s);

    openSub(u"<< ..."_s);
    ASSERT_TRUE(waitForAsked(proxy, 4));
    EXPECT_EQ(proxy.asked[3], u"http://www.summit-directory.example/"_s);
    // Above the host there is nothing to fetch.
    openSub(u"<< ..."_s);
    // A predicate that is never true turns waitUntil into a fixed 300 ms pause. Any stray fetch
    // has time to reach the proxy before the count is checked.
    Platform::waitUntil([] { return false; }, 300);
    EXPECT_EQ(proxy.asked.size(), 4);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// A directory whose address in the category data is https, in any case and with blanks around it,
// is refused with the page fetch's box: nothing is asked for over plain HTTP.
TEST_F(CustomCategoryBrowsing, AnHttpsDirectoryIsRefusedWithThePageFetchsBox)
{
    DirectoryProxy proxy;
    clsEngines *engine = myEngines().find(u"Summit Directory"_s);
    ASSERT_TRUE(engine);
    const QString data = engine->CategoryData;
    for (const QString &scheme : {u"https://"_s, u" HTTPS://"_s}) {
        SCOPED_TRACE(scheme.toStdString());
        // Only the scheme of the URL entry in the category data changes. The rest of each address
        // stays as in the sample.
        engine->CategoryData = QString(data).replace(u"URL=http://"_s, u"URL="_s + scheme);
        chooseEngine(u"Summit Directory"_s);
        // The log is cleared on each pass so prompts() holds just this pass's box. The queued Ok
        // answers that one box.
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        openTop(u"Arts and Humanities"_s);
        EXPECT_EQ(env.dialogs.prompts(), QStringList{scheme.trimmed() + u"www.summit-directory.example/Arts_and_Humanities/"
                                                     u" is an https address; Velquist reaches pages over plain HTTP only."_s});
        EXPECT_EQ(w->StatusBar1->panelText(1), QString());
        EXPECT_FALSE(Platform::isBusyPointer());
    }
    // Pause so that a request sent by mistake would have reached the proxy before the check.
    Platform::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(proxy.asked.isEmpty()) << proxy.asked.join(u' ').toStdString();
}

TEST_F(CustomCategoryBrowsing, UnderscoreDirectoryShowsItsFolderNamesWithBlanks)
{
    DirectoryProxy proxy;
    chooseEngine(kUnderscoreEngine);
    openTop(u"Business and Finance"_s);
    ASSERT_TRUE(waitForAsked(proxy, 1));
    // The request keeps the underscores of the folder. The path box shows blanks in their place
    // and keeps the trailing slash.
    EXPECT_EQ(proxy.asked[0], u"http://www.pioneer-directory.example/Business_and_Finance/"_s);
    EXPECT_EQ(w->txtCustomCategory->text(), u"Business and Finance/"_s);
}

TEST_F(CustomCategoryBrowsing, ReturningToAnEngineShowsTheUnsavedChoice)
{
    DirectoryProxy proxy;
    proxy.pages.insert("http://www.summit-directory.example/Education/", "<a href=\"/Education/K12/\">K12</a>");
    chooseEngine(u"Summit Directory"_s);
    openTop(u"Education"_s);
    ASSERT_TRUE(waitForAsked(proxy, 1));
    openSub(u"K12"_s);
    ASSERT_TRUE(waitForAsked(proxy, 2));
    // Switching away and back shows the path chosen on Summit, though nothing was saved to a file.
    chooseEngine(u"Vertex Directory"_s);
    chooseEngine(u"Summit Directory"_s);
    EXPECT_EQ(w->txtCustomCategory->text(), u"Education/K12"_s);
}

TEST_F(CustomCategoryBrowsing, OpenDirectoryFetchesItsAddFormAndReadsTheCategoryId)
{
    DirectoryProxy proxy;
    proxy.pages.insert("http://www.yonder-directory.example/Arts_and_Humanities/",
                       "<a href=\"/Arts_and_Humanities/Painting/\">Painting</a>"
                       "<a href=\"/add.cgi?where=Arts\">add URL</a>");
    proxy.pages.insert("http://www.yonder-directory.example/add.cgi?where=Arts",
                       "<form><input type=hidden name=index value=\"42\"></form>");
    chooseEngine(kOpenDirectoryEngine);
    openTop(u"Arts and Humanities"_s);
    // Two requests: the category page, then the add form its add link names. The category id read
    // from that form becomes the space id.
    ASSERT_TRUE(waitForAsked(proxy, 2));
    EXPECT_EQ(proxy.asked[1], u"http://www.yonder-directory.example/add.cgi?where=Arts"_s);
    // The add.cgi link is not listed among the rows.
    EXPECT_EQ(subRows(), QStringList({u"<< ...=browse/"_s, u"Painting=/Arts_and_Humanities/Painting/"_s}));
    EXPECT_EQ(spaceIdOf(kOpenDirectoryEngine), u"42"_s);
    EXPECT_TRUE(browser->m_intAddURLPage);
    EXPECT_EQ(w->lblReadyToSubmit->text(), u"Ready to submit"_s);
    EXPECT_FALSE(Platform::isBusyPointer());
}

TEST_F(CustomCategoryBrowsing, OpenDirectoryPageWithoutAddLinkKeepsTheChoiceGoing)
{
    DirectoryProxy proxy;
    proxy.pages.insert("http://www.yonder-directory.example/Education/", "<a href=\"/Education/K12/\">K12</a>");
    proxy.pages.insert("http://www.yonder-directory.example/add.cgi", "<form>no id here</form>");
    chooseEngine(kOpenDirectoryEngine);
    openTop(u"Education"_s);
    // The page has no add link, so only one request is made and no add page is marked.
    ASSERT_TRUE(waitForAsked(proxy, 1));
    Platform::waitUntil([] { return false; }, 200);
    EXPECT_EQ(proxy.asked.size(), 1);
    EXPECT_FALSE(browser->m_intAddURLPage);
    EXPECT_EQ(w->lblReadyToSubmit->text(), u"Please continue to select"_s);
    // A form without the id leaves the choice open.
    main->getDmozID(u"<form>no id here</form>"_s);
    EXPECT_EQ(w->lblReadyToSubmit->text(), u"No ready to submit, please continue to select"_s);
    EXPECT_TRUE(spaceIdOf(kOpenDirectoryEngine).isEmpty());
}

TEST_F(CustomCategoryBrowsing, LatePageOfAnotherEngineIsDropped)
{
    DirectoryProxy proxy;
    // The category request is held until the engine has been switched.
    proxy.holdReplies = true;
    chooseEngine(u"Summit Directory"_s);
    openTop(u"Education"_s);
    ASSERT_TRUE(proxy.server.waitForRequests(1, kWaitMs));
    chooseEngine(u"Vertex Directory"_s);
    // kCategoryPage carries space id 12345. The checks below show it reached neither engine and
    // listed no rows once the page came in late.
    proxy.releaseHeld(kCategoryPage.toLatin1());
    ASSERT_TRUE(Platform::waitUntil([] { return !frmHTTP::loadedInstance(); }, kWaitMs));
    EXPECT_EQ(w->lsvCustomSubCategory->topLevelItemCount(), 0);
    EXPECT_TRUE(spaceIdOf(u"Summit Directory"_s).isEmpty());
    EXPECT_TRUE(spaceIdOf(u"Vertex Directory"_s).isEmpty());
}

TEST_F(CustomCategoryBrowsing, SpaceIdsGoOnlyToUsedEntries)
{
    chooseEngine(u"Summit Directory"_s);
    // With index -1 no entry is chosen. Space ids read below must not land in any entry.
    main->setCustomEngineIndex(-1);
    QString addURL;
    main->setCustomEngineSubCategory(kCategoryPage, QString(), addURL);
    main->setCustomEngineIndex(main->m_intNumOfCustEngines);   // the spare entry at the end
    main->setCustomEngineSubCategory(kCategoryPage, QString(), addURL);
    main->getDmozID(u"name=index value=5>"_s);
    for (const CustomEngineEntry &entry : main->myCustomEngine)
        EXPECT_TRUE(entry.SpaceID.isEmpty()) << entry.EngineName.toStdString();
    // The rows are still listed.
    EXPECT_EQ(w->lsvCustomSubCategory->topLevelItemCount(), 4);
    main->saveCustomCategory(u"Nowhere"_s);
    // Saving under the spare index leaves the last entry's category empty.
    EXPECT_TRUE(main->myCustomEngine.last().Category.isEmpty());
}

TEST_F(CustomCategoryBrowsing, AFailedConnectionTakesTheConnectingTextAway)
{
    // The proxy is built first so the host is set. The port is then moved to a refused one, so the
    // connection itself fails.
    DirectoryProxy proxy;
    TestSupport::RefusedPort refused;
    myPreference().setPort(refused.port());
    chooseEngine(u"Summit Directory"_s);
    env.dialogs.answerMessage(Platform::Ok);
    openTop(u"Arts and Humanities"_s);
    // The wait ends when the queued Ok has been used by the error box.
    ASSERT_TRUE(Platform::waitUntil([this] { return env.dialogs.pendingAnswers() == 0; }, kWaitMs));
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"HTTPConnect_Error: "_s));
    EXPECT_EQ(w->StatusBar1->panelText(1), QString());
}
