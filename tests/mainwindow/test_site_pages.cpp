// The site details pages: "Get Site Details" against servers on 127.0.0.1 and the local-file
// choice of the URL page, and the check of the fields before a site is saved.
#include "support/LoopbackServer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "mainwindow/SitePages.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/KeyedListView.h"
#include "platform/LongWordWrap.h"
#include "sitedata/EngineListView.h"
#include "sitedata/MainObjectFixture.h"
#include "support/UserInput.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;

namespace {

// Upper bound in milliseconds for each wait on a fetch.
constexpr int kWaitMs = 8000;

// The title is broken by CRLF. The fetched title shows the break as one blank: "Shoe Shop".
const QByteArray kHomePage = "<html><head><title>Shoe\r\nShop</title>\r\n"
                             "<meta name=\"keywords\" content=\"shoes, boots\">\r\n"
                             "<meta name=\"description\" content=\"Hand-made shoes\">\r\n"
                             "</head><body>Hi</body></html>";

class SiteDetails : public MainObjectTest {
protected:
    void SetUp() override
    {
        MainObjectTest::SetUp();
        myPreference().setTimeOut(2);
        // The proxy host is emptied, so requests go straight to the loopback server with only the
        // path in the request line.
        myPreference().setAccessType(0);
        myPreference().setProxy(QString());
        frmHTTP::setIntervals({10, 300, 1500});
        pages = w->sitePages;
        ASSERT_TRUE(showSitePages());
    }
    void press(QPushButton *button) { TestSupport::clickOnPage(w->SSTab1, button); }
    void TearDown() override
    {
        Platform::setBusyPointer(false);
        MainObjectTest::TearDown();
    }

    // Queues the answer for the address input box before pressing. An empty answer stands for
    // Cancel.
    void getSiteDetails(const QString &answer)
    {
        env.dialogs.answerInput(answer);
        press(w->cmdGetSiteInfo);
    }
    static bool waitForFetchEnd() { return Platform::waitUntil([] { return !frmHTTP::loadedInstance(); }, kWaitMs); }
    // Known old values let a test tell whether a fetch replaced or left the boxes.
    void fillSiteInfo()
    {
        w->txtSiteTitle->setText(u"Old title"_s);
        w->txtSiteKeywords->setPlainText(u"old"_s);
        w->txtSiteDescription->setPlainText(u"old description"_s);
    }
    QString panel() const { return w->StatusBar1->panelText(1); }

    SitePages *pages = nullptr;
};

} // namespace

// Blanks typed around the address are no part of it.
TEST_F(SiteDetails, BareHostIsFetchedWithTheSchemeAndOfferedNextTime)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kHomePage));
    getSiteDetails(u"  "_s + server.hostPort() + u"/home.htm "_s);
    const QString url = u"http://"_s + server.hostPort() + u"/home.htm"_s;
    // The panel is read right after the press, before the event loop has handled the reply.
    EXPECT_EQ(panel(), u"Connecting to "_s + url + u" ..."_s);
    ASSERT_TRUE(Platform::waitUntil([this] { return !w->txtSiteTitle->text().isEmpty(); }, kWaitMs));
    // Without a proxy the request line names only the path, over HTTP/1.0.
    EXPECT_TRUE(server.requests().value(0).startsWith("GET /home.htm HTTP/1.0\r\n"));
    EXPECT_EQ(w->txtSiteTitle->text(), u"Shoe Shop"_s);
    EXPECT_EQ(w->txtSiteKeywords->toPlainText(), u"shoes, boots"_s);
    EXPECT_EQ(w->txtSiteDescription->toPlainText(), u"Hand-made shoes"_s);
    EXPECT_EQ(panel(), QString());
    EXPECT_FALSE(Platform::isBusyPointer());
    EXPECT_EQ(pages->m_sSiteInfoURL, url);

    const TestSupport::ShownDialog &prompt = env.dialogs.shown().at(0);
    EXPECT_EQ(prompt.title, u"Get Site Details"_s);
    EXPECT_EQ(prompt.prompt, u"Get site Title, Keywords and Description from your web site.\r\n\r\n"
                             "Please enter your web site URL and click on the 'OK' button:"_s);
    // The first time there is no earlier address to offer.
    EXPECT_EQ(prompt.defaultText, QString());

    // Cancel: nothing is fetched, the address stays for next time.
    getSiteDetails(QString());
    // The second input box offers the address fetched last.
    EXPECT_EQ(env.dialogs.shown().at(1).defaultText, url);
    EXPECT_EQ(frmHTTP::loadedInstance(), nullptr);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(pages->m_sSiteInfoURL, url);
}

// The fetched page is shown in the encoding it is served in or declares, as a UTF-8 site's letters.
TEST_F(SiteDetails, ThePageIsShownInTheEncodingItIsServedIn)
{
    const struct { QByteArray page; QByteArray header; } cases[] = {
        {"<html><head><meta charset=windows-1252><title>Caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"
         "</title><meta name=keywords content=\"caf\xC3\xA9\xC2\xA0" "cr\xC3\xA8me\"></head></html>",
         "Content-Type: text/html; charset=utf-8\r\n"},
        {"<html><head><title>Caf\xE9 \xD0\x9C</title><meta name=keywords content=\"caf\xE9\xA0" "cr\xE8me\"></head></html>", {}},
    };
    // In the first case the served header's charset wins over the page's meta, so the UTF-8 bytes
    // read as Cyrillic. The second carries no charset, and its bytes are read one byte per letter,
    // so the two bytes of the Cyrillic letter show as two letters.
    const QString titles[] = {u"Caf\u00e9 \u041c\u043e\u0441\u043a\u0432\u0430"_s, u"Caf\u00e9 \u00d0\u0153"_s};
    LoopbackServer server;
    for (int i = 0; i < 2; ++i) {
        server.replyWith(LoopbackServer::httpReply(200, cases[i].page, cases[i].header));
        getSiteDetails(server.hostPort());
        ASSERT_TRUE(waitForFetchEnd());
        EXPECT_EQ(w->txtSiteTitle->text(), titles[i]) << i;
        // The no-break space in the keywords is kept as U+00A0 in both cases.
        EXPECT_EQ(modCommon::multiLineText(w->txtSiteKeywords), u"caf\u00e9\u00a0cr\u00e8me"_s) << i;
    }
}

TEST_F(SiteDetails, AddressWithSchemeInCapitalsIsFetchedUnchanged)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, kHomePage));
    // The scheme keeps its capitals both in the request and in the stored address.
    const QString url = u"HTTP://"_s + server.hostPort() + u"/"_s;
    getSiteDetails(url);
    ASSERT_TRUE(waitForFetchEnd());
    EXPECT_EQ(pages->m_sSiteInfoURL, url);
    EXPECT_EQ(w->txtSiteTitle->text(), u"Shoe Shop"_s);
}

TEST_F(SiteDetails, AFailedConnectionTakesTheConnectingTextAway)
{
    QString address;
    {
        LoopbackServer closed;   // its port is free again once it is gone
        address = closed.hostPort();
    }
    // The checks follow the press with no wait, so the connection error's box has already been
    // shown when the click returns.
    env.dialogs.answerInput(address);
    env.dialogs.answerMessage(Platform::Ok);
    press(w->cmdGetSiteInfo);
    EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(u"HTTPConnect_Error: "_s));
    EXPECT_EQ(panel(), QString());
}

TEST_F(SiteDetails, PageWithoutTagsEmptiesTheBoxesAndAnEmptyPageLeavesThem)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, "<html><body>No tags at all</body></html>"));
    fillSiteInfo();
    getSiteDetails(server.hostPort());
    ASSERT_TRUE(waitForFetchEnd());
    // A page with no title or meta tags empties all three boxes.
    EXPECT_EQ(w->txtSiteTitle->text(), QString());
    EXPECT_EQ(w->txtSiteKeywords->toPlainText(), QString());
    EXPECT_EQ(w->txtSiteDescription->toPlainText(), QString());

    server.replyWith(LoopbackServer::httpReply(200, QByteArray()));
    fillSiteInfo();
    getSiteDetails(server.hostPort());
    ASSERT_TRUE(waitForFetchEnd());
    // Two requests show the second fetch ran. Its empty body left the old values in place.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(w->txtSiteTitle->text(), u"Old title"_s);
    EXPECT_EQ(w->txtSiteDescription->toPlainText(), u"old description"_s);
    EXPECT_EQ(panel(), QString());
}

TEST_F(SiteDetails, PageArrivingAfterTheUserMovedToAnotherSiteIsDropped)
{
    LoopbackServer server;
    QList<QTcpSocket *> held;
    // Requests are held unanswered so the site can change while the fetch is under way.
    server.setHandler([&held](QTcpSocket *client, const QByteArray &) { held.append(client); });
    w->m_sSiteFile = env.programFolder() + u"Projects/Shop.vqs"_s;
    fillSiteInfo();
    getSiteDetails(server.hostPort());
    ASSERT_TRUE(server.waitForRequests(1, kWaitMs));
    // The open site file changes before the reply arrives. The checks below show the late page
    // then fills none of the boxes.
    w->m_sSiteFile = env.programFolder() + u"Projects/Outlet.vqs"_s;
    for (QTcpSocket *client : held) {
        client->write(LoopbackServer::httpReply(200, kHomePage));
        client->disconnectFromHost();
    }
    ASSERT_TRUE(waitForFetchEnd());
    EXPECT_EQ(w->txtSiteTitle->text(), u"Old title"_s);
    EXPECT_EQ(w->txtSiteKeywords->toPlainText(), u"old"_s);
    EXPECT_EQ(panel(), QString());
    EXPECT_FALSE(Platform::isBusyPointer());
}

TEST_F(SiteDetails, FetchedWordsOfAnyLengthAreBoundedAndWrapAnywhere)
{
    constexpr int kMax = SitePages::kMaxFetchedChars;
    // Keywords of one word, a description of short words over lines, a title of one word.
    const struct { int chars; int shown; } cases[] = {{kMax, kMax}, {kMax + 1, kMax}, {256 * 1024, kMax}};
    for (const auto &c : cases) {
        QByteArray description;
        // "walk on\r\n" is 9 bytes. The loop fills at least c.chars bytes, and truncate then cuts
        // to exactly c.chars, which may split a word.
        while (description.size() < c.chars)
            description += "walk on\r\n";
        description.truncate(c.chars);
        LoopbackServer server;
        server.replyWith(LoopbackServer::httpReply(
            200, "<html><head><title>" + QByteArray(c.chars, 'T') + "</title><meta name=\"keywords\" content=\""
                     + QByteArray(c.chars, 'k') + "\"><meta name=\"description\" content=\"" + description
                     + "\"></head></html>"));
        getSiteDetails(server.hostPort());
        ASSERT_TRUE(waitForFetchEnd());
        EXPECT_EQ(w->txtSiteTitle->text().size(), c.shown) << c.chars;
        EXPECT_EQ(w->txtSiteKeywords->toPlainText().size(), c.shown) << c.chars;
        // The keywords are one unbroken word, so the box wraps anywhere. The description's short
        // words keep wrapping at blanks.
        EXPECT_EQ(w->txtSiteKeywords->wordWrapMode(), QTextOption::WrapAnywhere) << c.chars;
        // Line breaks count once each in the box.
        const QString shown = w->txtSiteDescription->toPlainText();
        // In the box each CRLF becomes one "\n", so each 9-byte piece shows as 8 characters. With
        // a bound of 90, for instance, ten pieces give 80 characters, above the floor 90 - 10 - 1
        // = 79.
        EXPECT_TRUE(u"walk on\n"_s.repeated(kMax / 9 + 1).startsWith(shown)) << c.chars;
        EXPECT_GE(shown.size(), kMax - kMax / 9 - 1) << c.chars;
        EXPECT_NE(w->txtSiteDescription->wordWrapMode(), QTextOption::WrapAnywhere) << c.chars;
    }
    // The user's own short words wrap at blanks again.
    w->txtSiteKeywords->setFocus();
    // Selecting all first makes the typed words replace the long keyword, not add to it.
    w->txtSiteKeywords->selectAll();
    QTest::keyClicks(w->txtSiteKeywords, u"shoes boots"_s);
    EXPECT_EQ(w->txtSiteKeywords->toPlainText(), u"shoes boots"_s);
    EXPECT_NE(w->txtSiteKeywords->wordWrapMode(), QTextOption::WrapAnywhere);
}

// The wrap of a box follows each edit of the user's: a long word pasted, shortened with
// Backspace, lengthened by typing, split with Enter, joined again, typed over, undone and
// redone, and two words joined into a long one. The box holds other lines too.
TEST_F(SiteDetails, TheWrapFollowsEveryEditOfALongWord)
{
    // Length at which a word counts as long and switches the box to wrapping anywhere.
    constexpr int kLong = LongWordWrap::kLongWordChars;
    QPlainTextEdit *box = w->txtSiteDescription;
    TestSupport::showPageOf(w->SSTab1, box);
    TestSupport::clickOn(box);
    // Two earlier lines and "Walk far " give the box other text besides the long word.
    for (const QString &line : {u"Hand-made shoes"_s, u"for every walk"_s}) {
        QTest::keyClicks(box, line);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QTest::keyClicks(box, u"Walk far "_s);
    // Returns a step that presses the key the given number of times with the given modifiers.
    const auto key = [box](Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1) {
        return [=] {
            for (int n = 0; n < times; ++n)
                QTest::keyClick(box, key, modifiers);
        };
    };
    // Puts the text on the clipboard and pastes it with Ctrl+V.
    const auto paste = [box](const QString &text) {
        return [=] {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        };
    };
    const auto anywhere = QTextOption::WrapAnywhere;
    const auto atBlanks = QTextOption::WrapAtWordBoundaryOrAnywhere;
    const struct {
        const char *edit;
        std::function<void()> act;
        QTextOption::WrapMode mode;
    } steps[] = {
        {"short words typed", key(Qt::Key_A), atBlanks},
        {"a long word pasted", paste(QString(kLong, u'w')), anywhere},
        {"Backspace to the longest short word", key(Qt::Key_Backspace), atBlanks},
        {"one letter typed", key(Qt::Key_W), anywhere},
        {"split with Enter", [&] { key(Qt::Key_Left, {}, 500)(); key(Qt::Key_Return)(); }, atBlanks},
        {"joined with Backspace", key(Qt::Key_Backspace), anywhere},
        {"typed over", [&] { key(Qt::Key_End, Qt::ControlModifier)();
                             // Ctrl+Shift+Left selects the last word and "x" replaces it. The
                             // final text check shows "x" where the long word was.
                             key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier)(); key(Qt::Key_X)(); }, atBlanks},
        {"undone", key(Qt::Key_Z, Qt::ControlModifier), anywhere},
        {"redone", key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), atBlanks},
        {"two words joined by Delete", [&] { key(Qt::Key_End, Qt::ControlModifier)();
                                             // The blank and the a's and b's are pasted at the
                                             // end. Moving left over the b's and one more puts the
                                             // cursor before the blank between them. Delete then
                                             // joins them into 2 * (kLong / 2 + 1) letters, at
                                             // least kLong + 1.
                                             paste(u" "_s % QString(kLong / 2 + 1, u'a') % u' ' % QString(kLong / 2 + 1, u'b'))();
                                             key(Qt::Key_Left, {}, kLong / 2 + 2)(); key(Qt::Key_Delete)(); }, anywhere},
        {"cut away with the lines above it", [&] { key(Qt::Key_End, Qt::ControlModifier)();
                                                   key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier)();
                                                   // Selecting from the end to the start cuts the whole
                                                   // text. An empty box wraps at blanks, and pasting it
                                                   // back restores the long word.
                                                   key(Qt::Key_X, Qt::ControlModifier)(); }, atBlanks},
        {"pasted back", key(Qt::Key_V, Qt::ControlModifier), anywhere},
    };
    for (const auto &step : steps) {
        step.act();
        EXPECT_EQ(box->wordWrapMode(), step.mode) << step.edit;
    }
    const QString joined = QString(kLong / 2 + 1, u'a') + QString(kLong / 2 + 1, u'b');
    // Pasting the cut back restored the whole text, with "x" and the joined word at its end.
    EXPECT_EQ(box->toPlainText(), u"Hand-made shoes\nfor every walk\nWalk far x "_s + joined);
}

TEST_F(SiteDetails, LocalFileGoesToTheBoxAndToTheSelectedRowOnly)
{
    const QString page = env.root() + u"/page.htm"_s;
    env.writeFile(page, "<html></html>");
    env.dialogs.answerFile(page);
    press(w->cmdFileLocation);
    EXPECT_EQ(w->txtURLFileLocation->text(), page);
    // The window is enabled again and the busy pointer is off once the file dialog closes.
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(Platform::isBusyPointer());

    w->lsvSiteURLs->addRow(u"http://a.example/"_s, {u"http://a.example/"_s}, u"HTMLFile"_s);
    QTreeWidgetItem *b = w->lsvSiteURLs->addRow(u"http://b.example/"_s, {u"http://b.example/"_s}, u"HTMLFile"_s);
    w->lsvSiteURLs->setCurrentItem(b);
    const QString other = env.root() + u"/other.htm"_s;
    env.writeFile(other, "<html></html>");
    env.dialogs.answerFile(other);
    press(w->cmdFileLocation);
    // With row b current, the chosen file becomes b's tag only. Row a keeps an empty tag.
    EXPECT_EQ(Platform::itemTag(b), other);
    EXPECT_EQ(Platform::itemTag(w->lsvSiteURLs->rowByKey(u"http://a.example/"_s)), QString());

    // A cancelled dialog or a missing file changes nothing.
    env.dialogs.answerFile(QString());
    // An empty answer stands for a cancelled dialog. The next answer names a file that was never
    // written.
    press(w->cmdFileLocation);
    env.dialogs.answerFile(env.root() + u"/missing.htm"_s);
    press(w->cmdFileLocation);
    EXPECT_EQ(w->txtURLFileLocation->text(), other);
    EXPECT_EQ(Platform::itemTag(b), other);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(SiteDetails, ClearedFieldsKeepNoCustomCategoryOfThePreviousSite)
{
    installSample();
    ASSERT_TRUE(main->loadEngineCategory());
    ASSERT_TRUE(main->loadEngines());
    ASSERT_GT(main->m_intNumOfCustEngines, 1);
    main->myCustomEngine[0].Category = u"/Arts/Painting"_s;
    main->myCustomEngine[1].SpaceID = u"12345"_s;
    // Clearing the fields empties every entry's category and space id, not only the ones set
    // above.
    w->clearWebsiteFields();
    for (const CustomEngineEntry &entry : main->myCustomEngine) {
        EXPECT_TRUE(entry.Category.isEmpty()) << entry.EngineName.toStdString();
        EXPECT_TRUE(entry.SpaceID.isEmpty()) << entry.EngineName.toStdString();
    }
    const QString file = env.root() + u"/New.vqs"_s;
    ASSERT_TRUE(main->saveWebsiteFile(file));
    // After clearing, the saved site file holds no custom category key at all.
    EXPECT_FALSE(TestSupport::TestEnvironment::readFile(file).contains("CustomEngineCategory"));
}

namespace {

class SiteFieldCheck : public SiteDetails {
protected:
    // Every field the check looks at, filled.
    void fillEveryField()
    {
        w->txtSiteTitle->setText(u"Shoe Shop"_s);
        w->txtSiteKeywords->setPlainText(u"shoes"_s);
        w->txtSiteDescription->setPlainText(u"Hand-made shoes"_s);
        w->cboWebType->setCurrentText(u"General"_s);
        w->lsvSiteURLs->addRow(u"http://shoes.example/"_s, {u"http://shoes.example/"_s}, u"HTMLFile"_s);
        for (QLineEdit *box : {w->txtName, w->txtCompany, w->txtAddress, w->txtCity, w->txtState, w->txtPostcode,
                               w->txtPhone, w->txtFax, w->txtPassword})
            box->setText(u"x"_s);
        w->txtEmail->setText(u"jane@shoes.example"_s);
        w->cboCountry->setCurrentText(u"Norway"_s);
        w->lstCategory->addItem(u"Shoes"_s);
        w->lstCategory->item(0)->setSelected(true);
    }
    // First line of the first box's prompt. value(0) gives an empty string when no box was shown.
    QString firstLineAsked() const { return env.dialogs.shown().value(0).prompt.section(u"\r\n"_s, 0, 0); }
};

} // namespace

TEST_F(SiteFieldCheck, EveryFieldFilledPassesWithoutAQuestionAndABlankCountsAsFilled)
{
    fillEveryField();
    EXPECT_TRUE(w->isValidFields());
    // A single blank title and a bare "@" still pass the check.
    w->txtSiteTitle->setText(u" "_s);
    w->txtEmail->setText(u"@"_s);
    EXPECT_TRUE(w->isValidFields());
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(SiteFieldCheck, FirstMissingFieldIsShownAndTheAnswerDecides)
{
    // The check starts from tab 4 and moves the view to the page of the first missing field.
    w->SSTab1->setCurrentIndex(4);
    env.dialogs.answerMessage(Platform::No);
    EXPECT_FALSE(w->isValidFields());
    EXPECT_EQ(firstLineAsked(), u"Please enter your web site title."_s);
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Save WebSite Details"_s);
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.endsWith(u"\r\n\r\nDo you want to save anyway ?"_s));

    fillEveryField();
    w->lsvSiteURLs->clear();
    env.dialogs.clearLog();
    // Yes to "save anyway" makes the check pass despite the missing URL.
    env.dialogs.answerMessage(Platform::Yes);
    EXPECT_TRUE(w->isValidFields());
    EXPECT_EQ(firstLineAsked(), u"Please enter your web site URL."_s);
    EXPECT_EQ(w->SSTab1->currentIndex(), 1);
}

TEST_F(SiteFieldCheck, AddressWithoutAtStopsOnTheContactPageBeforeLaterGaps)
{
    fillEveryField();
    w->txtEmail->setText(u"a.b"_s);
    // The password is cleared too. The email error is still the one shown, on the contact page.
    w->txtPassword->clear();
    env.dialogs.answerMessage(Platform::No);
    EXPECT_FALSE(w->isValidFields());
    EXPECT_EQ(firstLineAsked(), u"Invalid email address. Please check your email address"_s);
    EXPECT_EQ(w->SSTab1->currentIndex(), 2);
}

TEST_F(SiteFieldCheck, CustomCategoryAloneDoesNotCountAsACategory)
{
    fillEveryField();
    w->lstCategory->item(0)->setSelected(false);
    w->txtCustomCategory->setText(u"Arts/Painting"_s);
    // Text in the custom category box, with the custom page showing, does not count. The check
    // switches back to the list page.
    w->tabCategory->setCurrentIndex(1);
    env.dialogs.answerMessage(Platform::No);
    EXPECT_FALSE(w->isValidFields());
    EXPECT_EQ(firstLineAsked(), u"Please select a category you want to submit."_s);
    EXPECT_EQ(w->SSTab1->currentIndex(), 3);
    EXPECT_EQ(w->tabCategory->currentIndex(), 0);
}

TEST_F(SiteDetails, ClearedFieldsLeaveTheLocalFileAndLetSelectAllTakeEveryEngineAgain)
{
    installSample();
    ASSERT_TRUE(main->loadEngineCategory());
    ASSERT_TRUE(main->loadEngines());
    const int engines = w->lsvEngines->count();
    ASSERT_GT(engines, 0);
    // EngineSelect(1) is called again after the fields are cleared. The count check below shows it
    // then selects every engine again.
    main->EngineSelect(1);
    w->txtURLFileLocation->setText(u"/site/index.htm"_s);
    w->clearWebsiteFields();
    EXPECT_EQ(w->lsvSelectedEngines->count(), 0);
    // Clearing the website fields leaves the local file box untouched.
    EXPECT_EQ(w->txtURLFileLocation->text(), u"/site/index.htm"_s);
    main->EngineSelect(1);
    EXPECT_EQ(w->lsvSelectedEngines->count(), engines);
}
