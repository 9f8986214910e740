/*
 * Checks clsRanking::nextPageURL for "Link" and "Button" engines; each case checks both the
 * returned address and the copy stored in the engine's nextPageURL. For a Link engine, the first
 * configured marker among NextPage1 to NextPage3 is found in the page. The search then goes back
 * up to 2000 characters for the nearest opener (NextPage4, or "href=" when it is empty). Relative
 * links are joined onto EngineURL with a single slash, and the default port :80 is dropped. A
 * Button engine builds the next address from its parts and the page number instead.
 */
#include "RankingFixture.h"

#include "ranking/clsRanking.h"

#include <functional>

namespace {

class NextPageTest : public RankingTest::Fixture {
protected:
    // The base Link engine has "Next" as its only marker and no opener, so "href=" is used. Cases
    // change only what they test.
    static RankingEngine linkEngine()
    {
        RankingEngine engine;
        engine.name = QStringLiteral("Alpha");
        engine.EngineURL = QStringLiteral("http://h");
        engine.NextPage1 = QStringLiteral("Next");
        engine.LinkType = QStringLiteral("Link");
        return engine;
    }
};

TEST_F(NextPageTest, LinkEnginesFindTheLinkBeforeTheMarker)
{
    // "href=" ends at index 5 and "Next" starts at 5 + 1 + 1997 + 2 = 2005, exactly 2000
    // characters apart. The case with 1998 x's is 2001 apart and finds nothing.
    const QString far2000 = QStringLiteral("href=/") + QString(1997, u'x') + QStringLiteral("\">Next");
    // Each case can change the base engine and names what it shows. An empty expected address
    // means no next page was found.
    const struct {
        const char *name;
        std::function<void(RankingEngine &)> change;
        QString page;
        QString expected;
    } cases[] = {
        {"path with a slash", nullptr, QStringLiteral("<a href=\"/p2\">Next</a>"), QStringLiteral("http://h/p2")},
        {"base with a slash", [](RankingEngine &e) { e.EngineURL = QStringLiteral("http://h/"); },
         QStringLiteral("<a href=\"/p2\">Next</a>"), QStringLiteral("http://h/p2")},
        {"neither has a slash", nullptr, QStringLiteral("<a href=p2>Next</a>"), QStringLiteral("http://h/p2")},
        {"only the base has one", [](RankingEngine &e) { e.EngineURL = QStringLiteral("http://h/"); },
         QStringLiteral("<a href=p2>Next</a>"), QStringLiteral("http://h/p2")},
        {"absolute in capitals", nullptr, QStringLiteral("<A HREF=\"HTTP://x.example/n?s=10\">NEXT</A>"),
         QStringLiteral("HTTP://x.example/n?s=10")},
        {"the heuristic keeps other attributes", nullptr, QStringLiteral("<a href='/p2' class=x>Next"),
         QStringLiteral("http://h/'/p2' class=x")},
        {"the nearest opener wins", nullptr, QStringLiteral("<a href=/p1>1</a> <a href=/p3>Next"),
         QStringLiteral("http://h/p3")},
        {"an address inside a relative link", nullptr, QStringLiteral("<a href=/r?u=http://x/>Next"),
         QStringLiteral("http://h/r?u=http://x/")},
        {"the link ends 2000 before the marker", nullptr, far2000,
         QStringLiteral("http://h/") + QString(1997, u'x')},
        {"2001 is too far", nullptr, QStringLiteral("href=/") + QString(1998, u'x') + QStringLiteral("\">Next"),
         QString()},
        {"a marker at the start has nothing before it", nullptr, QStringLiteral("Next href=/p2"), QString()},
        {"no opener", nullptr, QStringLiteral("<b>/p2</b> Next"), QString()},
        {"no marker", nullptr, QStringLiteral("<a href=/p2>More</a>"), QString()},
        {"the first marker wins over an earlier second",
         [](RankingEngine &e) { e.NextPage2 = QStringLiteral("More"); },
         QStringLiteral("<a href=/m>More</a> <a href=/n>Next</a>"), QStringLiteral("http://h/n")},
        {"the third marker when the others are absent",
         [](RankingEngine &e) { e.NextPage2 = QStringLiteral("More"); e.NextPage3 = QStringLiteral("On"); },
         QStringLiteral("<a href=/o>On</a>"), QStringLiteral("http://h/o")},
        {"an empty first marker is never found",
         [](RankingEngine &e) { e.NextPage1.clear(); e.NextPage2 = QStringLiteral("More"); },
         QStringLiteral("<a href=/m>More</a>"), QStringLiteral("http://h/m")},
        {"no markers at all", [](RankingEngine &e) { e.NextPage1.clear(); },
         QStringLiteral("<a href=/m>More</a>"), QString()},
        {"an opener of the engine's own", [](RankingEngine &e) { e.NextPage4 = QStringLiteral("DATA-URL="); },
         QStringLiteral("<a href=/a data-url=/b>Next"), QStringLiteral("http://h/b")},
        {"the default port goes", nullptr, QStringLiteral("<a href=http://h:80/x>Next"), QStringLiteral("http://h/x")},
        {"also from the base", [](RankingEngine &e) { e.EngineURL = QStringLiteral("http://h:80"); },
         QStringLiteral("<a href=/x?p=:80>Next"), QStringLiteral("http://h/x?p=:80")},
        {"another port stays", nullptr, QStringLiteral("<a href=http://h:8080/x>Next"),
         QStringLiteral("http://h:8080/x")},
        {"an https link is kept whole", nullptr, QStringLiteral("<a href=\"HTTPS://x.example/n\">Next"),
         QStringLiteral("HTTPS://x.example/n")},
        {"blanks around a link are no part of it", nullptr, QStringLiteral("<a href= https://x.example/n >Next"),
         QStringLiteral("https://x.example/n")},
    };
    // Each case starts from a new base engine, so one case's changes never carry into the next.
    for (const auto &c : cases) {
        RankingEngine engine = linkEngine();
        if (c.change)
            c.change(engine);
        EXPECT_EQ(clsRanking::nextPageURL(engine, c.page, 1, QStringLiteral("kw")), c.expected) << c.name;
        // The address found is also stored in the engine record, and a miss stores an empty one.
        EXPECT_EQ(engine.nextPageURL, c.expected) << c.name;
    }
}

// An empty opener is written back into the record as "href=", even when the page has no marker.
TEST_F(NextPageTest, AnEmptyOpenerBecomesHrefInTheRecord)
{
    RankingEngine engine = linkEngine();
    clsRanking::nextPageURL(engine, QStringLiteral("no marker"), 1, QString());
    EXPECT_EQ(engine.NextPage4, QStringLiteral("href="));
    // An opener the record already has is kept. With no "src=" before the marker, nothing is found
    // and the stored address is emptied.
    engine.NextPage4 = QStringLiteral("src=");
    clsRanking::nextPageURL(engine, QStringLiteral("<a href=/x>Next"), 1, QString());
    EXPECT_EQ(engine.NextPage4, QStringLiteral("src="));
    EXPECT_EQ(engine.nextPageURL, QString());
}

TEST_F(NextPageTest, ButtonEnginesBuildTheAddress)
{
    RankingEngine engine;
    engine.EngineURL = QStringLiteral("http://b.example/");
    engine.NextPage1 = QStringLiteral("search?q=");
    engine.NextPage2 = QStringLiteral("&start=");
    engine.NextPage3 = QStringLiteral("&num=");
    // The link type is matched without regard to letter case.
    engine.LinkType = QStringLiteral("bUTTON");
    engine.Start = 10;
    engine.PerPage = 10;
    // Start × page gives 10 × 2 = 20, and PerPage follows "&num=". The keywords are put in as
    // given.
    EXPECT_EQ(clsRanking::nextPageURL(engine, QStringLiteral("<a href=/x>Next"), 2, QStringLiteral("web+tools")),
              QStringLiteral("http://b.example/search?q=web+tools&start=20&num=10"));
    // A Button engine leaves the opener empty.
    EXPECT_TRUE(engine.NextPage4.isEmpty());
    engine.Start = 32767;
    // 32767 × 100000 = 3276700000, which is past the 32-bit int range, is written whole. Empty
    // keywords leave "q=" bare.
    EXPECT_EQ(clsRanking::nextPageURL(engine, QString(), 100000, QString()),
              QStringLiteral("http://b.example/search?q=&start=3276700000&num=10"));
}

} // namespace
