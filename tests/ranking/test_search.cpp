// The engine search launcher: query addresses handed to the shell, its refusals and loaders.
#include "RankingFixture.h"

#include "core/modCommon.h"
#include "ranking/SearchQuery.h"
#include "ranking/frmSearch.h"
#include "support/UserInput.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString kCorrupted = u"Engine data file is corrupted"_s;

// Engines "One" and "Three"; key 2 is empty.
const QByteArray kEngines =
    "[Engines]\r\nNumOfEngines=3\r\n1=One\r\n2=\r\n3=Three\r\n"
    "[One]\r\nEngineURL=http://one.example/\r\nQueryKeyword1=s?q=\r\nQueryKeyword2=&n=10\r\nURLVisibility=url:\r\n"
    "[Three]\r\nEngineURL=https://three.example/find\r\nQueryKeyword1=?k=\r\nURLVisibility=site:\r\n";

class SearchWindow : public RankingTest::Fixture {
protected:
    void TearDown() override { delete frmSearch::loadedInstance(); }
    // Writes the engine file before the window is created, so the window's loading sees it. A null
    // array skips the write and leaves whatever file is on disk, or none.
    frmSearch *open(const QByteArray &engines = kEngines)
    {
        if (!engines.isNull())
            env.writeFile(rankingEngineFilePath(), engines);
        frmSearch *w = frmSearch::instance();
        EXPECT_TRUE(TestSupport::showWindow(w));
        return w;
    }
    // Searches and gives what went to the shell ("" when nothing did).
    QString search(frmSearch *w, int type, const QString &text, int engine = 0)
    {
        // Clearing first makes value(0) the request from this click alone. value(0) gives an empty
        // string when the shell got nothing.
        env.shellRequests.clear();
        TestSupport::chooseItem(w->cboSearchType, type);
        // The engine combo can be empty when the engine file failed to load, so choosing an engine
        // is skipped then.
        if (w->cboEngine->count() > 0)
            TestSupport::chooseItem(w->cboEngine, engine);
        w->cboKeywords->setEditText(text);
        TestSupport::clickOn(w->cmdSearch);
        return env.shellRequests.value(0);
    }
};

} // namespace

TEST_F(SearchWindow, EachSearchTypeOpensItsQueryAddress)
{
    frmSearch *w = open();
    // Key 2 is empty, so only two engines are listed and index 1 is "Three".
    ASSERT_EQ(w->cboEngine->count(), 2);
    EXPECT_EQ(w->cboEngine->itemText(1), u"Three"_s);
    const struct {
        int type;
        QString text;
        int engine;
        QString opened;
    } cases[] = {
        {0, u"HTTP://www.x.example/a b"_s, 0, u"open:http://one.example/s?q=www.x.example%2Fa+b&n=10"_s},
        {0, u"site http://x.example"_s, 0, u"open:http://one.example/s?q=site+http%3A%2F%2Fx.example&n=10"_s},
        {1, u"http://www.x.example/p"_s, 0, u"open:http://one.example/s?q=url%3Awww.x.example&n=10"_s},
        {2, u"http://www.x.example:8080/p?q"_s, 0, u"open:http://one.example/s?q=link%3Awww.x.example%3A8080&n=10"_s},
        {1, u"www.y.example"_s, 1, u"open:https://three.example/find?k=site%3Awww.y.example"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(search(w, c.type, c.text, c.engine), c.opened) << c.text.toStdString();
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    // The history holds each text once, the latest on top.
    EXPECT_EQ(w->cboKeywords->count(), 5);
    EXPECT_EQ(w->cboKeywords->itemText(0), u"www.y.example"_s);
}

TEST_F(SearchWindow, QueryTextTrimsTheVisibilityPrefix)
{
    // The engine's visibility prefix is trimmed of its spaces, and the scheme and path are cut
    // from the address before the two are joined.
    EXPECT_EQ(SearchQuery::queryText(SearchQuery::UrlVisibility, u"http://www.x.example/p"_s, u"  url: "_s),
              u"url:www.x.example"_s);
}

TEST_F(SearchWindow, RefusesAnEmptyTextAMissingEngineAndANonWebAddress)
{
    frmSearch *w = open();
    // The answer is queued before the click, so the modal prompt is answered instead of blocking
    // the test.
    env.dialogs.answerMessage(Platform::Ok);
    EXPECT_EQ(search(w, 0, QString()), QString());
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_EQ(env.dialogs.shown()[0].prompt, u"Please enter the keywords you would like to search for."_s);
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Search"_s);
    // A refused empty search adds nothing to the history.
    EXPECT_EQ(w->cboKeywords->count(), 0);
    delete w;

    // The engine file hands the shell anything it likes: only web addresses go.
    w = open("[Engines]\r\nNumOfEngines=1\r\n1=Bad\r\n[Bad]\r\nEngineURL=file:///etc/\r\n");
    env.dialogs.answerMessage(Platform::Ok);
    EXPECT_EQ(search(w, 0, u"x"_s), QString());
    EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(kCorrupted));
    delete w;

    env.dialogs.clearLog();
    QFile::remove(rankingEngineFilePath());
    env.dialogs.answerMessage(Platform::Ok);
    // With no engine file, opening alone raises one "Error" message. A later search is refused
    // with a second dialog.
    w = open(QByteArray());
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(kCorrupted));
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Error"_s);
    env.dialogs.answerMessage(Platform::Ok);
    EXPECT_EQ(search(w, 0, u"x"_s), QString());
    EXPECT_EQ(env.dialogs.shown().size(), 2);
}

TEST_F(SearchWindow, SitesAndTheirUrlsComeFromTheProjectList)
{
    const QString shop = env.programFolder() + u"Shop.vqs"_s;
    env.writeFile(shop, "[Web Site Info]\r\nLastURL=3\r\n[URL]\r\nURL1=http://shop.example/\r\nURL2=\r\n"
                        "URL3=http://shop.example/b\r\n");
    const QString odd = env.programFolder() + u"Odd.vqs"_s;
    env.writeFile(odd, "[Web Site Info]\r\nLastURL=many\r\n[URL]\r\nURL1=http://odd.example/\r\n");
    env.writeFile(ProjectListPath, (u"[Shops]\r\nLast=4\r\n1=Shop|"_s + shop + u"\r\n2=|"_s + shop
                                    + u"\r\n3=Gone|/nowhere/Gone.vqs\r\n4=Odd|"_s + odd + u"\r\n5=Past Last|"_s
                                    + shop + u"\r\n[Huge]\r\nLast=2147483647\r\n"_s)
                                       .toUtf8());
    frmSearch *w = open();
    // Only keys 1 to Last (4) are read. Key 2 has no name and is skipped, key 5 lies past Last,
    // and the Huge section adds no site.
    ASSERT_EQ(w->cboWebProfile->count(), 3);
    EXPECT_EQ(w->siteFiles(), QStringList({shop, u"/nowhere/Gone.vqs"_s, odd}));
    // Both site controls start disabled with the default search type.
    EXPECT_FALSE(w->cboWebProfile->isEnabled());
    EXPECT_FALSE(w->lstURL->isEnabled());

    TestSupport::chooseItem(w->cboSearchType, SearchQuery::UrlVisibility);
    const struct {
        int site;
        int count;
    } sites[] = {{0, 2}, {1, 0}, {2, 0}, {0, 2}};
    for (const auto &s : sites) {
        TestSupport::chooseItem(w->cboWebProfile, s.site);
        EXPECT_EQ(w->lstURL->count(), s.count) << s.site;
    }
    // Row 1 is URL3. Clicking it copies the address into the keywords, and the link search then
    // cuts it to its host.
    TestSupport::clickRow(w->lstURL, w->lstURL->item(1));
    EXPECT_EQ(w->cboKeywords->currentText(), u"http://shop.example/b"_s);
    EXPECT_EQ(search(w, 2, w->cboKeywords->currentText()), u"open:http://one.example/s?q=link%3Ashop.example&n=10"_s);
    EXPECT_TRUE(w->cboWebProfile->isEnabled());
}

TEST_F(SearchWindow, HistoryIsLoadedOnOpenAndSavedOnClose)
{
    frmSearch *w = open();
    search(w, 0, u"first"_s);
    search(w, 0, u"second"_s);
    delete w;
    // Closing saves the history with the latest text under key "1".
    EXPECT_EQ(modCommon::readINIValue(modCommon::historyFile(), u"Search"_s, u"1"_s), u"second"_s);
    w = open();
    // Reopening loads both entries but leaves the edit text empty.
    EXPECT_EQ(w->cboKeywords->count(), 2);
    EXPECT_EQ(w->cboKeywords->currentText(), QString());
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(SearchWindow, AnEngineNumberTheLauncherDoesNotUseDropsNoEngine)
{
    QByteArray engines = kEngines;
    // The added keys, one with a non-numeric value, leave both engines listed with no error
    // message.
    frmSearch *w = open(engines.replace("[One]\r\n", "[One]\r\nStart=99999\r\nPerPage=x\r\n"));
    EXPECT_EQ(w->cboEngine->count(), 2);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// Keywords the history file can not hold are refused before they are listed or searched for;
// "café" is listed and kept as typed.
TEST_F(SearchWindow, KeywordsTheHistoryFileCanNotHoldAreRefusedAndCafeIsKept)
{
    frmSearch *w = open();
    const QString home = QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBC");
    const QString cafe = QString::fromUtf8("caf\xC3\xA9");
    const struct {
        QString text;
        bool pasted;
        bool refused;
    } rows[] = {{home, false, true}, {u"shop "_s + home, true, true}, {cafe, false, false}};
    for (const auto &row : rows) {
        env.dialogs.clearLog();
        env.shellRequests.clear();
        w->cboKeywords->setEditText(QString());
        if (row.pasted)
            TestSupport::pasteText(w->cboKeywords, row.text);
        else
            TestSupport::typeText(w->cboKeywords, row.text);
        if (row.refused)
            env.dialogs.answerMessage(Platform::Ok);
        TestSupport::clickOn(w->cmdSearch);
        // For the accepted row prompts() is empty, so value(0) gives an empty string and the check
        // is false.
        EXPECT_EQ(env.dialogs.prompts().value(0).contains(u"of the Keywords: "_s + home), row.refused);
        EXPECT_EQ(env.shellRequests.isEmpty(), row.refused);
    }
    delete w;
    // Only "café" reached the history, at key 1, and key 2 is empty. This shows the refused texts
    // were never listed.
    EXPECT_EQ(modCommon::readINIValue(modCommon::historyFile(), u"Search"_s, u"1"_s), cafe);
    EXPECT_TRUE(modCommon::readINIValue(modCommon::historyFile(), u"Search"_s, u"2"_s).isEmpty());
}
