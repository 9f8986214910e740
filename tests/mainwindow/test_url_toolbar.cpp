// The URL list of the site pages: row click, Delete and every toolbar command, with the
// two add-URL dialogs opened from the toolbar and page fetches from servers on 127.0.0.1.
#include "support/DeclaredPages.h"
#include "support/LoopbackServer.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "mainwindow/SitePages.h"
#include "mainwindow/UrlToolbar.h"
#include "pagetools/frmOptimizer.h"
#include "platform/AnsiCodec.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/KeyedListView.h"
#include "sitedata/MainObjectFixture.h"
#include "sitedata/frmAddURL.h"
#include "sitedata/frmAddURLFromWeb.h"
#include "support/RefusedPort.h"
#include "support/UserInput.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;
using TestSupport::TestEnvironment;

namespace {

// Upper bound in milliseconds when waiting for fetches from the loopback servers to finish.
constexpr int kWaitMs = 8000;

// The title spans a CRLF, and the shown title "Boots and Shoes" has 15 characters: the line break
// becomes one space. The single link, a.htm, is resolved by the add-from-web test against the
// page's folder.
const QByteArray kPage = "<html><head>\r\n<title>Boots\r\nand Shoes</title>\r\n"
                         "<meta name=\"keywords\" content=\"boots, shoes\">\r\n"
                         "<meta name=\"description\" content=\"Boots for all\">\r\n"
                         "</head><body><a href=\"a.htm\">A</a></body></html>\r\n";

class UrlList : public MainObjectTest {
protected:
    // Each test starts from reset connection preferences and shows the URL list's tab. This lets
    // clicks and keys reach a visible list.
    void SetUp() override
    {
        MainObjectTest::SetUp();
        myPreference().setTimeOut(2);
        myPreference().setAccessType(0);
        myPreference().setProxy(QString());
        frmHTTP::setIntervals({10, 300, 1500});
        // The command object is kept so tests can call it with keys that no toolbar button
        // carries.
        commands = w->sitePages->urlCommands;
        ASSERT_TRUE(showSitePages());
        TestSupport::showPageOf(w->SSTab1, w->lsvSiteURLs);
    }
    void TearDown() override
    {
        // The busy pointer is reset so a test that stops during a fetch does not leave it on for
        // the next test.
        Platform::setBusyPointer(false);
        MainObjectTest::TearDown();
    }

    // Adds a row keyed by its URL. The row's tag holds the local file path that a row click and
    // the meta-tag commands read. The default empty path means the row has no local file.
    QTreeWidgetItem *addRow(const QString &url, const QString &file = {})
    {
        QTreeWidgetItem *row = w->lsvSiteURLs->addRow(url, {url}, u"HTMLFile"_s);
        Platform::setItemTag(row, file);
        return row;
    }
    QStringList urlTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItem *row : w->lsvSiteURLs->rows())
            texts << row->text(0);
        return texts;
    }
    // A click on the URL toolbar's button of that key (ignoring case).
    void press(const char *key)
    {
        for (QAction *button : w->ToolbarSiteURLButtons)
            if (button->data().toString().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return TestSupport::clickOn(w->ToolbarSiteURL->widgetForAction(button));
        ADD_FAILURE() << "no URL toolbar button " << key;
    }
    // Index 0 is the title label, 2 the keywords label and 4 the description label, as the checks
    // below use them.
    QString label(int index) const { return w->Label1[index]->text(); }
    // Writes under the test root. Calls without a name all overwrite the same page.htm.
    QString pageFile(const QByteArray &bytes, const QString &name = u"page.htm"_s)
    {
        const QString path = env.root() + u'/' + name;
        TestEnvironment::writeFile(path, bytes);
        return path;
    }

    UrlToolbar *commands = nullptr;
};

} // namespace

TEST_F(UrlList, DeleteRemovesExactlyTheSelectedRowsAfterYes)
{
    for (const char *url : {"http://a.example/1", "http://a.example/2", "http://a.example/3", "http://a.example/4"})
        addRow(QString::fromLatin1(url));
    // Rows 0 and 2 are selected. No keeps all four rows, and Yes leaves rows /2 and /4.
    w->lsvSiteURLs->topLevelItem(0)->setSelected(true);
    w->lsvSiteURLs->topLevelItem(2)->setSelected(true);
    env.dialogs.answerMessage(Platform::No);
    press("DeleteURL");
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 4);
    env.dialogs.answerMessage(Platform::Yes);
    press("deleteurl");
    EXPECT_EQ(urlTexts(), QStringList({u"http://a.example/2"_s, u"http://a.example/4"_s}));
    // shown() holds every prompt in order, so index 1 is the prompt answered Yes.
    EXPECT_EQ(env.dialogs.shown().at(1).prompt, u"Are you sure you want to delete the selected URL?"_s);
    EXPECT_EQ(env.dialogs.shown().at(1).title, u"Delete URL"_s);
    // A deleted URL can be added again.
    EXPECT_TRUE(w->lsvSiteURLs->addRow(u"http://a.example/1"_s, {u"http://a.example/1"_s}, u"HTMLFile"_s));
}

TEST_F(UrlList, DeleteKeyAsksEvenWithNothingSelected)
{
    addRow(u"http://a.example/1"_s);
    env.dialogs.answerMessage(Platform::Yes);
    // Nothing is selected, yet the prompt still appears once. After Yes no row is removed.
    QTest::keyClick(w->lsvSiteURLs, Qt::Key_Delete);
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 1);
}

TEST_F(UrlList, RowClickShowsTheLocalFileAndItsMetaTags)
{
    const QString file = pageFile(kPage);
    QTreeWidgetItem *row = addRow(u"http://a.example/"_s, file);
    TestSupport::clickRow(w->lsvSiteURLs, row);
    EXPECT_EQ(w->txtURLFileLocation->text(), file);
    EXPECT_EQ(w->txtURLTitle->text(), u"Boots and Shoes"_s);
    EXPECT_EQ(w->txtURLKeyword->toPlainText(), u"boots, shoes"_s);
    EXPECT_EQ(w->txtURLDescription->toPlainText(), u"Boots for all"_s);
    EXPECT_EQ(label(0), u"Title: (15 chars)"_s);
    EXPECT_EQ(label(2), u"Keywords: (12 chars)"_s);
    EXPECT_EQ(label(4), u"Description: (13 chars)"_s);

    // A file without a head section shows no tags, never the previous row's: a Replace then writes
    // nothing of the other page into it.
    const QByteArray headlessPage = "<html><body>x</body></html>";
    QTreeWidgetItem *headless = addRow(u"http://b.example/"_s, pageFile(headlessPage, u"b.htm"_s));
    TestSupport::clickRow(w->lsvSiteURLs, headless);
    // A page without a head clears the three boxes, so no text from the previous row stays in
    // them.
    EXPECT_EQ(w->txtURLTitle->text(), QString());
    EXPECT_EQ(w->txtURLKeyword->toPlainText(), QString());
    EXPECT_EQ(w->txtURLDescription->toPlainText(), QString());
    EXPECT_EQ(label(0), u"Title: (0 chars)"_s);
    env.dialogs.answerMessage(Platform::Yes);
    press("ReplaceMetaTag");
    // The replace writes what the boxes hold, which is now empty, so the headless file gains
    // nothing from kPage.
    EXPECT_FALSE(TestEnvironment::readFile(w->txtURLFileLocation->text()).contains("Boots"));
    TestSupport::clickRow(w->lsvSiteURLs, row);
    EXPECT_EQ(w->txtURLTitle->text(), u"Boots and Shoes"_s);

    // A file that is gone empties the four boxes; the labels stay.
    QFile::remove(file);
    TestSupport::clickRow(w->lsvSiteURLs, row);
    EXPECT_EQ(w->txtURLFileLocation->text(), QString());
    EXPECT_EQ(w->txtURLTitle->text(), QString());
    EXPECT_EQ(w->txtURLKeyword->toPlainText(), QString());
    EXPECT_EQ(w->txtURLDescription->toPlainText(), QString());
    EXPECT_EQ(label(0), u"Title: (15 chars)"_s);
}

TEST_F(UrlList, AddUrlAddsTheAnswerOnceAndCancelAddsNothing)
{
    // Three answers are queued: the same URL twice, then an empty answer as Cancel. The repeated
    // URL is not added again, and the empty one adds nothing.
    env.dialogs.answerInput(u"http://www."_s);
    env.dialogs.answerInput(u"http://www."_s);
    env.dialogs.answerInput(QString());
    press("AddURL");
    press("AddURL");
    press("AddURL");
    EXPECT_EQ(urlTexts(), QStringList({u"http://www."_s}));
    EXPECT_EQ(env.dialogs.shown().at(0).title, u"Insert URL"_s);
    EXPECT_EQ(env.dialogs.shown().at(0).defaultText, u"http://www."_s);
    // An unknown key shows no dialog, so the count stays at the three input prompts.
    commands->ToolbarSiteURL_ButtonClick(u"NoSuchButton"_s);   // direct: no button has this key
    EXPECT_EQ(env.dialogs.shown().size(), 3);
}

TEST_F(UrlList, LoadAddsOnlyUrlsNotListedYet)
{
    addRow(u"http://a.example/2"_s);
    // a.example/2 is already listed, so the load adds only /1 and /3, for three rows. A second
    // load of the same file adds none.
    const QString list = pageFile("http://a.example/1\r\nhttp://a.example/2\r\nhttp://a.example/3\r\n", u"urls.txt"_s);
    env.dialogs.answerFile(list);
    press("LoadURL");
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 3);
    env.dialogs.answerFile(list);
    commands->ToolbarSiteURL_ButtonClick(u"LocalURL"_s);   // direct: the other key of Load, no button has it
    EXPECT_EQ(w->lsvSiteURLs->topLevelItemCount(), 3);
    // The window is enabled again after the command.
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(UrlList, SaveAddsTheTextExtensionOnlyForTheTextFilter)
{
    addRow(u"http://a.example/1"_s);
    addRow(u"http://a.example/2"_s);
    const QString base = env.root() + u"/list"_s;
    // The second argument picks the save filter, and 1 is the text filter. The file gains ".txt",
    // with one CRLF-ended line per row.
    env.dialogs.answerFile(base, 1);
    press("SaveURL");
    EXPECT_EQ(TestEnvironment::readFile(base + u".txt"_s), "http://a.example/1\r\nhttp://a.example/2\r\n");

    env.dialogs.answerFile(base, 2);
    press("SaveURL");
    EXPECT_TRUE(QFile::exists(base));

    // A name that already ends in .TXT, in any case, gets no second extension.
    env.dialogs.answerFile(env.root() + u"/A.TXT"_s, 1);
    press("SaveURL");
    EXPECT_TRUE(QFile::exists(env.root() + u"/A.TXT"_s));
    EXPECT_FALSE(QFile::exists(env.root() + u"/A.TXT.txt"_s));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(UrlList, SavingOverAnExistingFileAsksFirst)
{
    addRow(u"http://a.example/1"_s);
    const QString file = pageFile("keep me", u"old.txt"_s);
    // The existing file brings a replace prompt. No leaves its bytes as they were, and Yes writes
    // the list.
    env.dialogs.answerFile(file, 1);
    env.dialogs.answerMessage(Platform::No);
    press("SaveURL");
    EXPECT_EQ(TestEnvironment::readFile(file), "keep me");
    EXPECT_EQ(env.dialogs.shown().at(1).prompt, u"The file "_s + file + u" already exists, do you want to replace it?"_s);
    EXPECT_EQ(env.dialogs.shown().at(1).title, u"Save URL"_s);
    EXPECT_TRUE(w->isEnabled());

    env.dialogs.answerFile(file, 1);
    env.dialogs.answerMessage(Platform::Yes);
    press("SaveURL");
    EXPECT_EQ(TestEnvironment::readFile(file), "http://a.example/1\r\n");
}

TEST_F(UrlList, GetMetaTagFetchesTheSelectedUrl)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kPage));
    const QString url = u"http://"_s + server.hostPort() + u"/boots.htm"_s;
    addRow(url)->setSelected(true);
    press("GetMetaTag");
    // This is checked right after the press, so the fetch is still running when the click returns.
    EXPECT_EQ(w->StatusBar1->panelText(1), u"Connecting to "_s + url + u" ..."_s);
    // No loaded HTTP form means the fetch has ended.
    ASSERT_TRUE(Platform::waitUntil([] { return !frmHTTP::loadedInstance(); }, kWaitMs));
    // The request is HTTP/1.0 and asks for the URL's path.
    EXPECT_TRUE(server.requests().value(0).startsWith("GET /boots.htm HTTP/1.0\r\n"));
    EXPECT_EQ(w->txtURLTitle->text(), u"Boots and Shoes"_s);
    EXPECT_EQ(label(4), u"Description: (13 chars)"_s);
    // When the fetch ends, the status text and the busy pointer are cleared.
    EXPECT_EQ(w->StatusBar1->panelText(1), QString());
    EXPECT_FALSE(Platform::isBusyPointer());

    // A page served as UTF-8 shows its letters and counts them.
    server.replyWith(LoopbackServer::httpReply(200, "<head><title>Caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0</title></head>",
                                               "Content-Type: text/html; charset=UTF-8\r\n"));
    press("GetMetaTag");
    ASSERT_TRUE(Platform::waitUntil([] { return !frmHTTP::loadedInstance(); }, kWaitMs));
    EXPECT_EQ(w->txtURLTitle->text(), u"Caf\u00e9 \u041c\u043e\u0441\u043a\u0432\u0430"_s);
    // The label counts characters, not the UTF-8 bytes of the reply, which are more.
    EXPECT_EQ(label(0), u"Title: (11 chars)"_s);
}

// Pages of five other encodings, fetched or read from the disk with a head tag that has
// attributes, show their letters.
TEST_F(UrlList, GetMetaTagShowsThePagesLettersInTheEncodingItDeclares)
{
    LoopbackServer server;
    QTreeWidgetItem *row = addRow(u"http://"_s + server.hostPort() + u"/page.htm"_s);
    for (const TestSupport::DeclaredPage &page : TestSupport::kDeclaredPages) {
        // Each page is tried twice. A selected row fetches from the server; with no selection the
        // file named in the location box is read.
        for (const bool fetched : {true, false}) {
            // The title is cleared so text from the previous round cannot satisfy the check.
            w->txtURLTitle->clear();
            row->setSelected(fetched);
            if (fetched)
                server.replyWith(LoopbackServer::httpReply(200, TestSupport::declaredPage(page)));
            else
                w->txtURLFileLocation->setText(pageFile(TestSupport::declaredPage(page, "<head profile=\"http://gmpg.org/xfn/11\">")));
            press("GetMetaTag");
            ASSERT_TRUE(Platform::waitUntil([] { return !frmHTTP::loadedInstance(); }, kWaitMs));
            EXPECT_EQ(w->txtURLTitle->text(), page.letters) << page.charset << fetched;
            EXPECT_EQ(w->txtURLKeyword->toPlainText(), page.letters) << page.charset << fetched;
            EXPECT_EQ(label(0), u"Title: (%1 chars)"_s.arg(page.letters.size())) << page.charset << fetched;
        }
    }
    // No page in any round raises a dialog.
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(UrlList, GetMetaTagWithoutSelectionReadsTheLocalFile)
{
    // With no selection and an empty location, nothing is read and no dialog appears. The label
    // shows no count.
    press("GetMetaTag");
    EXPECT_EQ(w->txtURLTitle->text(), QString());
    EXPECT_EQ(label(0), u"Title:"_s);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());

    w->txtURLFileLocation->setText(pageFile(kPage));
    press("GetMetaTag");
    EXPECT_EQ(w->txtURLKeyword->toPlainText(), u"boots, shoes"_s);
    EXPECT_EQ(label(2), u"Keywords: (12 chars)"_s);

    // A page's keyword of one word of 256 KB fills the box only up to the bound, wrapped anywhere.
    w->txtURLFileLocation->setText(pageFile("<head><meta name=\"keywords\" content=\"" + QByteArray(256 * 1024, 'k')
                                            + "\"></head>"));
    press("GetMetaTag");
    EXPECT_EQ(label(2), u"Keywords: (%1 chars)"_s.arg(SitePages::kMaxFetchedChars));
    EXPECT_EQ(w->txtURLKeyword->wordWrapMode(), QTextOption::WrapAnywhere);
}

TEST_F(UrlList, InsertAndReplaceRefuseAMissingFile)
{
    // Insert runs with an empty location and Replace with a path that does not exist. Each refuses
    // with its own message and title.
    env.dialogs.answerMessage(Platform::Ok);
    press("InsertMetaTag");
    w->txtURLFileLocation->setText(env.root() + u"/missing.htm"_s);
    env.dialogs.answerMessage(Platform::Ok);
    press("ReplaceMetaTag");
    ASSERT_EQ(env.dialogs.shown().size(), 2);
    EXPECT_EQ(env.dialogs.shown()[0].prompt,
              u"Invalid path or file name for your local HTML file. Please enter a valid local HTML file in the "
              "'Local File Location' box and try again."_s);
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Insert Meta Tag"_s);
    EXPECT_EQ(env.dialogs.shown()[1].prompt,
              u"Invalid path or file name for your local HTML file. Please enter a valid local HTML file in the "
              "'Local File' box and try again."_s);
    EXPECT_EQ(env.dialogs.shown()[1].title, u"Replace Meta Tag"_s);
    // The refusal does not create the missing file.
    EXPECT_FALSE(QFile::exists(env.root() + u"/missing.htm"_s));
}

TEST_F(UrlList, ReplaceWritesTheBoxesIntoTheFileOnlyAfterYes)
{
    const QByteArray original = "<html>\r\n<head>\r\n<title>Old</title>\r\n</head>\r\n<body>Hi</body>\r\n</html>\r\n";
    const QString file = pageFile(original);
    w->txtURLFileLocation->setText(file);
    w->txtURLTitle->setText(u"New"_s);
    w->txtURLKeyword->setPlainText(u"x"_s);
    w->txtURLDescription->setPlainText(u"d"_s);
    // No leaves the file byte for byte as it was.
    env.dialogs.answerMessage(Platform::No);
    press("ReplaceMetaTag");
    EXPECT_EQ(TestEnvironment::readFile(file), original);

    env.dialogs.answerMessage(Platform::Yes);
    press("ReplaceMetaTag");
    const QByteArray edited = TestEnvironment::readFile(file);
    EXPECT_TRUE(edited.contains("<meta name=\"keywords\" content=\"x\">"));
    EXPECT_TRUE(edited.contains("<meta name=\"description\" content=\"d\">"));
    EXPECT_TRUE(edited.contains("<title>New</title>"));
    // Index 1 is the prompt answered Yes. Its text ends with the question after a leading part not
    // checked here.
    EXPECT_TRUE(env.dialogs.shown().at(1).prompt.endsWith(
        u"Are you sure you want to repalce the existing Meta tag in your HTML file?"_s));

    env.dialogs.answerMessage(Platform::Yes);
    press("InsertMetaTag");
    // After the replace, Insert leaves "New" twice in the title, so Insert adds to the existing
    // title rather than replacing it.
    EXPECT_TRUE(TestEnvironment::readFile(file).contains("<title>NewNew</title>"));
    EXPECT_FALSE(Platform::isBusyPointer());
}

// The URL page edits a page's tags in the page's own encoding, as the meta-tag editor does: a
// UTF-8 page shows its letters, takes a typed title as UTF-8 and keeps the untouched keywords'
// bytes ("à" is C3 A0, "Р" D0 A0); a windows-1252 page takes the title as its own bytes.
TEST_F(UrlList, ReplaceWritesTheTypedTitleInThePagesEncodingAndKeepsTheRest)
{
    const struct { QByteArray page; QString shownKeywords; QByteArray title; } cases[] = {
        {"<html><head><title>Old</title><meta name=\"keywords\" content=\"\xC3\xA0 la carte, \xD0\xA0\xD0\xBE\xD0\xB7\">"
         "</head><body>caf\xC3\xA9</body></html>",
         u"\u00e0 la carte, \u0420\u043e\u0437"_s, "<title>Cr\xC3\xA8me</title>"},
        {"<html><head><title>Old</title><meta name=\"keywords\" content=\"\xE0 la carte\"></head><body>caf\xE9</body></html>",
         u"\u00e0 la carte"_s, "<title>Cr\xE8me</title>"},
    };
    // Both cases are read through the location box, edited and written back.
    for (const auto &c : cases) {
        w->txtURLFileLocation->setText(pageFile(c.page));
        press("GetMetaTag");
        EXPECT_EQ(modCommon::multiLineText(w->txtURLKeyword), c.shownKeywords);
        w->txtURLTitle->clear();
        TestSupport::typeText(w->txtURLTitle, u"Cr\u00e8me"_s);
        env.dialogs.answerMessage(Platform::Yes);
        press("ReplaceMetaTag");
        const QByteArray edited = TestEnvironment::readFile(w->txtURLFileLocation->text());
        // The bytes from the keywords tag up to </head> are never edited, so the written file must
        // still hold them unchanged.
        const QByteArray keywords = c.page.mid(c.page.indexOf("<meta"), c.page.indexOf("</head>") - c.page.indexOf("<meta"));
        EXPECT_TRUE(edited.contains(c.title)) << edited.data();
        EXPECT_TRUE(edited.contains(keywords)) << edited.data();
        // Everything from <body> on must also come through unchanged.
        EXPECT_TRUE(edited.contains(c.page.mid(c.page.indexOf("<body>")))) << edited.data();
    }
}

TEST_F(UrlList, OptimizerNeedsASelectedAddress)
{
    env.dialogs.answerMessage(Platform::Ok);
    press("Optimizer");
    // A bare host name is refused the same way as having no selection.
    addRow(u"localhost"_s)->setSelected(true);
    env.dialogs.answerMessage(Platform::Ok);
    press("Optimizer");
    ASSERT_EQ(env.dialogs.shown().size(), 2);
    for (const TestSupport::ShownDialog &shown : env.dialogs.shown()) {
        EXPECT_EQ(shown.prompt, u"Please select a web site URL."_s);
        EXPECT_EQ(shown.title, u"Optimizer"_s);
    }
}

// The hidden run reports on the selected address, opens the report, clears the main window's
// status and releases the window without remembering the address; a refused connection ends it
// the same way without a report.
TEST_F(UrlList, OptimizerReportsHiddenOnTheSelectedPage)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kPage));
    const QString url = u"http://"_s + server.hostPort() + u"/index.htm"_s;
    addRow(url)->setSelected(true);
    press("Optimizer");
    // The run happens with the optimizer form loaded but hidden, and its address box holds the
    // selected URL.
    ASSERT_TRUE(frmOptimizer::loadedInstance());
    EXPECT_FALSE(frmOptimizer::loadedInstance()->isVisible());
    EXPECT_EQ(frmOptimizer::loadedInstance()->cboSiteURL->currentText(), url);
    EXPECT_EQ(w->StatusBar1->panelText(1), u"Connecting to "_s + url + u" ..."_s);
    // The run ends by asking the shell to open the report, so the test waits for that request.
    ASSERT_TRUE(Platform::waitUntil([this] { return !env.shellRequests.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(server.requests()[0].startsWith("GET /index.htm HTTP/1.0\r\n"));
    const QString report = env.programFolder() + u"Optimizer/"_s + server.hostPort() + u"_index.htm.html"_s;
    EXPECT_EQ(env.shellRequests, QStringList({u"open:"_s + report}));
    EXPECT_TRUE(TestEnvironment::readFile(report).contains("Boots"));
    EXPECT_EQ(frmOptimizer::loadedInstance(), nullptr);
    EXPECT_EQ(w->StatusBar1->panelText(1), QString());
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    TestEnvironment::dropQueuedCalls();
    // The address is not stored in the history file's Optimizer section.
    EXPECT_TRUE(modCommon::readINIValue(modCommon::historyFile(), u"Optimizer"_s, u"1"_s).isEmpty());

    TestSupport::RefusedPort refused;
    const QString closedUrl = u"http://"_s + refused.hostPort() + u"/"_s;
    // Only the refused row stays selected, so the optimizer takes its address.
    w->lsvSiteURLs->clearSelection();
    addRow(closedUrl)->setSelected(true);
    env.dialogs.answerMessage(Platform::Ok);
    press("Optimizer");
    // The refused connection shows an error message and opens no second report.
    EXPECT_TRUE(env.dialogs.prompts().value(0).startsWith(u"HTTPConnect_Error: "_s));
    EXPECT_EQ(frmOptimizer::loadedInstance(), nullptr);
    EXPECT_EQ(w->StatusBar1->panelText(1), QString());
    EXPECT_EQ(env.shellRequests.size(), 1);
}

TEST_F(UrlList, AddFromWebStartsWithTheSelectedUrlAndAddsThePageLinks)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kPage));
    const QString url = u"http://"_s + server.hostPort() + u"/shop/index.htm"_s;
    addRow(url)->setSelected(true);
    QString shownAddress;
    // The zero timer fires inside the dialog's modal loop. It reads the address shown and clicks
    // Get. A failed ASSERT there only leaves the lambda.
    QTimer::singleShot(0, qApp, [&shownAddress] {
        frmAddURLFromWeb *dialog = frmAddURLFromWeb::loadedInstance();
        ASSERT_TRUE(dialog);
        shownAddress = dialog->txtWebURL->text();
        TestSupport::clickOn(dialog->Command1[frmAddURLFromWeb::GetButton]);
    });
    press("AddFromWeb");
    EXPECT_EQ(shownAddress, url);
    // The page's link a.htm is resolved against /shop/ and added after the page itself.
    EXPECT_EQ(urlTexts(), QStringList({url, u"http://"_s + server.hostPort() + u"/shop/a.htm"_s}));
    EXPECT_EQ(frmAddURLFromWeb::loadedInstance(), nullptr);
}

TEST_F(UrlList, AddFromLocalFolderAddsTheFolderPages)
{
    const QString folder = env.root() + u"/site"_s;
    TestEnvironment::writeFile(folder + u"/index.htm"_s, "<html></html>");
    // The dialog is found as the active modal widget once its loop runs. The domain and the file's
    // path inside the folder form the URL.
    QTimer::singleShot(0, qApp, [folder] {
        auto *dialog = qobject_cast<frmAddURL *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->txtFolder->setText(folder);
        dialog->txtDomain->setText(u"shop.example"_s);
        TestSupport::clickOn(dialog->Command1[frmAddURL::GetButton]);
    });
    press("AddFromLocalFolder");
    EXPECT_EQ(urlTexts(), QStringList({u"http://shop.example/index.htm"_s}));
    // The row's tag keeps the local path of the file it came from.
    EXPECT_EQ(Platform::itemTag(w->lsvSiteURLs->topLevelItem(0)), folder + u"/index.htm"_s);
}

TEST_F(UrlList, SavingAUrlTheListFileCanNotHoldIsRefusedAndWritesNothing)
{
    const QString url = QString::fromUtf8("http://a.example/\xD0\x9C\xD0\xB0\xD0\xB3.html");   // a file added from a folder
    // The é of this URL is written to the list as the single byte E9. The next URL holds
    // characters the list file cannot hold.
    addRow(u"http://a.example/Caf\u00E9"_s);
    addRow(url);
    const QString file = env.root() + u"/list.txt"_s;
    env.dialogs.answerFile(file, 1);
    env.dialogs.answerMessage(Platform::Ok);
    press("SaveURL");
    // One URL the file cannot hold refuses the whole save, and no file is created.
    EXPECT_EQ(env.dialogs.shown().at(1).prompt,
              *Platform::unheldProblem(u"The URL list file"_s, u"URL list"_s, QString::fromUtf8("\xD0\x9C\xD0\xB0\xD0\xB3")));
    EXPECT_FALSE(QFile::exists(file));
    w->lsvSiteURLs->rowByKey(url)->setSelected(true);
    env.dialogs.answerMessage(Platform::Yes);
    // After the unsupported row is deleted, the same save writes the remaining URL.
    QTest::keyClick(w->lsvSiteURLs, Qt::Key_Delete);
    env.dialogs.answerFile(file, 1);
    press("SaveURL");
    EXPECT_EQ(TestEnvironment::readFile(file), "http://a.example/Caf\xE9\r\n");
}
