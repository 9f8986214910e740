// The news window against a loopback server set as the vendor's host: fetched, stored, compared
// by date and shown; the stored message alone when the check at open is off.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "enginedata/frmNews.h"
#include "platform/EventLoop.h"
#include "platform/SettingsStore.h"
#include "support/FailingWrites.h"
#include "support/LoopbackServer.h"
#include "support/RefusedPort.h"
#include "support/TestEnvironment.h"
#include "support/UserInput.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;

namespace {

// A reply with a title, a date and a message whose text has no final CR LF and whose second line
// holds "Message=" again; the expected message below shows that text from the first "Message="
// runs to the end, the second "Message=" is kept as plain text, and one CR LF is added at the end.
const QByteArray kNews = "[News]\r\nTitle=New engine data available\r\nDate=2026-12-01\r\n"
                         "Message=The engine data was refreshed today.\r\nSecond line, Message= kept.";
// What the window shows for kNews: the whole text after the first "Message=", both lines, with one
// CR LF appended.
const QString kNewsMessage = u"The engine data was refreshed today.\r\nSecond line, Message= kept.\r\n"_s;
// Dated a month before kNews, so a check that returns kNews counts as newer news; its own message
// already ends in CR LF, which is why "Old message\r\n" is expected when it is shown.
const QByteArray kOlder = "[News]\r\nTitle=Older news\r\nDate=2026-11-01\r\nMessage=Old message\r\n";
// The longest a test waits for a state: the wait ends once it is reached, and a loaded or
// sanitized build may take far longer than an idle one.
constexpr int kSettleMs = 30000;
// Shown when the stored file has no "Message=" the window recognises, as in the "no Message=" and
// lower-case-key cases.
const QString kDefaultMessage = u"Best professional web promotion site submission software for all business."_s;

} // namespace

// Each test gets its own loopback server, and SetUp points the vendor host at it, so every fetch
// the news window starts lands there.
class NewsTest : public TestSupport::VelquistTest {
protected:
    void SetUp() override
    {
        // Set before any window opens so the first fetch already goes to this server; the
        // failed-check test changes it again per case.
        qputenv("VELQUIST_VENDOR_HOST", server.hostPort().toUtf8());
        myPreference().setTimeOut(5);
    }
    // Deletes any news window a test left open, so the next test's frmNews::instance() builds a
    // new one; deleting a null pointer does nothing, so a test that closed its window is fine.
    void TearDown() override { delete frmNews::loadedInstance(); }

    static QString newsFile() { return frmNews::newsFile(); }
    // The value is stored as text under Velquist/News; "0" turns the check at open off, and the
    // first test expects "1" to be left there after all its cases.
    static void setCheckAtOpen(const char *value)
    {
        Platform::saveSetting(u"Velquist"_s, u"News"_s, u"CheckNewMsgAtOpen"_s, QString::fromLatin1(value));
    }
    // Opens the window and waits until its opening steps, and any fetch they start, have ended.
    frmNews *open()
    {
        frmNews *news = frmNews::instance();
        EXPECT_TRUE(TestSupport::showWindow(news));
        EXPECT_TRUE(Platform::waitUntil([news, this] { return settled(news); }, kSettleMs));
        return news;
    }
    // True once the title is set and is not the checking text, and no HTTP window is loaded any
    // more; a check that ends with an empty title never counts as settled, so open() only suits
    // cases that end with a title.
    bool settled(frmNews *news) const
    {
        return !news->lblTitle->text().isEmpty() && news->lblTitle->text() != u"Checking New Message ..."_s
               && !frmHTTP::loadedInstance();
    }
    // Reads the text box through modCommon::multiLineText, so expected messages are written with
    // CR LF line ends.
    QString message(frmNews *news) const { return modCommon::multiLineText(news->txtMessage); }

    // Built before SetUp runs, so its host and port are known when the vendor host is set.
    LoopbackServer server;
};

TEST_F(NewsTest, RepliesAreStoredAndShownByTheirDate)
{
    struct Case {
        const char *name;
        QByteArray storedBefore;   // empty: no stored file
        // The HTTP status the server answers this case's request with.
        int status;
        QByteArray reply;
        const char *box;           // the box shown first, or nothing
        QString title;
        QString message;
        // True: the file must end as the reply plus one CR LF; false: it must still hold
        // storedBefore byte for byte.
        bool storesReply;
    };
    // Traced: "the same reply again" has the same date as the stored file, so a "No New Message !"
    // box is shown, yet the reply is still stored; a reply without Title= or with status 203 is
    // not news and leaves kOlder shown and stored; a date after 40000 padding bytes is still found
    // and counts as newer.
    const Case cases[] = {
        {"the first check ever", "", 200, kNews, nullptr, u"New engine data available"_s, kNewsMessage, true},
        {"a newer date", kOlder, 200, kNews, nullptr, u"New engine data available"_s, kNewsMessage, true},
        {"the same reply again", kNews + "\r\n", 200, kNews, "No New Message !", u"New engine data available"_s,
         kNewsMessage, true},
        {"a reply without Title=", kOlder, 200, "[News]\r\nDate=2026-12-24\r\nMessage=x", "No New Message !",
         u"Older news"_s, u"Old message\r\n"_s, false},
        {"status 203", kOlder, 203, kNews, "No New Message !", u"Older news"_s, u"Old message\r\n"_s, false},
        // Without a stored message the window ends as a failed check does: nothing shown, the
        // button back.
        {"a web page and no stored file", "", 200, "<html><body>Not here</body></html>", "No New Message !", QString(),
         QString(), false},
        {"a date far into the text", kOlder, 200,
         "[News]\r\nTitle=Big\r\nPad=" + QByteArray(40000, 'x') + "\r\nDate=2026-12-31\r\nMessage=after the padding",
         nullptr, u"Big"_s, u"after the padding\r\n"_s, true},
        {"a short date, unchanged", "[News]\r\nDate=2026-1-1\r\nTitle=T\r\nMessage=M\r\n", 200,
         "[News]\r\nDate=2026-1-1\r\nTitle=T\r\nMessage=M", "No New Message !", u"T"_s, u"M\r\n"_s, true},
    };
    // Each case starts from no news file, or from exactly the bytes given, so nothing carries over
    // from the previous case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(newsFile());
        if (!c.storedBefore.isEmpty())
            env.writeFile(newsFile(), c.storedBefore);
        server.replyWith(LoopbackServer::httpReply(c.status, c.reply));
        // The box's answer is queued before the window opens, so the box returns at once when the
        // check shows it.
        if (c.box)
            env.dialogs.answerMessage(Platform::Ok);
        // Counting requests first lets the wait tell that this case's own request reached the
        // server.
        const qsizetype before = server.requests().size();
        frmNews *news = frmNews::instance();
        ASSERT_TRUE(TestSupport::showWindow(news));
        // The check has been answered: a title other than the checking one, or none at all.
        ASSERT_TRUE(Platform::waitUntil([&] {
            return server.requests().size() > before && !frmHTTP::loadedInstance()
                   && news->lblTitle->text() != u"Checking New Message ..."_s;
        }, kSettleMs));
        // Exactly one box with the expected text, or none at all.
        EXPECT_EQ(env.dialogs.prompts(), c.box ? QStringList{QString::fromLatin1(c.box)} : QStringList());
        EXPECT_EQ(news->lblTitle->text(), c.title);
        EXPECT_EQ(message(news), c.message);
        // Example: kNews has no final CR LF, so it is stored as kNews plus "\r\n"; in "the same
        // reply again" the stored file already held those bytes, so storing the reply leaves them
        // equal.
        EXPECT_EQ(TestSupport::TestEnvironment::readFile(newsFile()), c.storesReply ? c.reply + "\r\n" : c.storedBefore);
        // A reply that is no news ends the check as a failed one does: the button comes back.
        EXPECT_EQ(news->cmdNewMessage->isEnabled(), !c.storesReply);
        // The check-at-open box is ticked in every case, since this test never changes the
        // setting.
        EXPECT_TRUE(news->Check1->isChecked());
        TestSupport::clickOn(news->cmdClose);
        // The window must be gone before the next case calls instance(), or that case would reuse
        // it.
        ASSERT_TRUE(Platform::waitUntil([] { return !frmNews::loadedInstance(); }, kSettleMs));
        // Queued calls from this case are dropped so none of them acts on the next case's window;
        // the dialog log is cleared so prompts are compared case by case.
        TestSupport::TestEnvironment::dropQueuedCalls();
        env.dialogs.clearLog();
    }
    EXPECT_EQ(Platform::getSetting(u"Velquist"_s, u"News"_s, u"CheckNewMsgAtOpen"_s), u"1"_s);
}

TEST_F(NewsTest, WithoutTheCheckAtOpenTheStoredMessageIsShown)
{
    struct Case {
        const char *name;
        QByteArray stored;   // empty: no stored file
        QString title;
        QString message;
    };
    // With no title the label reads "Velquist"; with a title but no "Message=" it reads "Velquist
    // V6.0" and the default message, and lower-case keys count as absent and give the same; with
    // no file both stay empty and an error box is shown.
    const Case cases[] = {
        {"title and message", kOlder, u"Older news"_s, u"Old message\r\n"_s},
        {"no title", "[News]\r\nMessage=Only a message", u"Velquist"_s, u"Only a message"_s},
        {"no Message=", "[News]\r\nTitle=Only a title\r\n", u"Velquist V6.0"_s, kDefaultMessage},
        {"keys in lower case", "[news]\r\ntitle=t\r\ndate=d\r\nmessage=m\r\n", u"Velquist V6.0"_s, kDefaultMessage},
        {"no stored file", "", u""_s, u""_s},
    };
    // With the check off for all cases no fetch may start, which the zero connection count at the
    // end of each case checks.
    setCheckAtOpen("0");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(newsFile());
        if (!c.stored.isEmpty())
            env.writeFile(newsFile(), c.stored);
        else
            env.dialogs.answerMessage(Platform::Ok);
        frmNews *news = frmNews::instance();
        EXPECT_TRUE(TestSupport::showWindow(news));
        // A missing file leaves the title empty, so the shown box is what ends this wait in that
        // case.
        ASSERT_TRUE(Platform::waitUntil([&] { return !news->lblTitle->text().isEmpty() || !env.dialogs.shown().isEmpty(); }, kSettleMs));
        EXPECT_EQ(news->lblTitle->text(), c.title);
        EXPECT_EQ(message(news), c.message);
        // The box mirrors the "0" stored above.
        EXPECT_FALSE(news->Check1->isChecked());
        if (c.stored.isEmpty()) {
            ASSERT_EQ(env.dialogs.shown().size(), 1);
            EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"loadMessage_Error: "_s));
        }
        EXPECT_EQ(server.connectionCount(), 0);
        TestSupport::clickOn(news->cmdClose);
        TestSupport::TestEnvironment::dropQueuedCalls();
        env.dialogs.clearLog();
    }
}

TEST_F(NewsTest, AFailedCheckShowsItsBoxThenTheStoredMessageAndCanBeTriedAgain)
{
    struct Case {
        const char *name;
        int status;   // 0: nobody listens
        const char *box;
        // Whether kOlder is in the news file before the window opens.
        bool stored;
    };
    // The first three cases fail before anything comes to store; "unwritable folder" gets a newer
    // reply with status 200, but the write of the news file fails, so its box is
    // "showNewMessage_Error: " and kOlder stays.
    const Case cases[] = {
        {"refused", 0, "HTTPConnect_Error: ", true},
        {"refused, nothing stored", 0, "HTTPConnect_Error: ", false},
        {"status 404", 404, "URL not found.", true},
        {"status 500", 500, "ConnectError - StatusCode: 500", true},
        {"unwritable folder", 200, "showNewMessage_Error: ", true},
    };
    // A port nobody listens on, shared by both refused cases.
    const TestSupport::RefusedPort refused;
    const QByteArray refusedHost = refused.hostPort().toUtf8();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(newsFile());
        if (c.stored)
            env.writeFile(newsFile(), kOlder);
        // Status 0 points the vendor host at the refused port; every other case points it back at
        // the server, since an earlier case may have changed it.
        if (c.status == 0) {
            qputenv("VELQUIST_VENDOR_HOST", refusedHost);
        } else {
            qputenv("VELQUIST_VENDOR_HOST", server.hostPort().toUtf8());
            server.replyWith(LoopbackServer::httpReply(c.status, kNews));
        }
        // In force for the whole case; every case expects the file to hold kOlder or nothing
        // afterwards, so a write that went through would show in the stored bytes.
        TestSupport::FailingWrites failing(0, newsFile());
        env.dialogs.answerMessage(Platform::Ok);
        frmNews *news = frmNews::instance();
        EXPECT_TRUE(TestSupport::showWindow(news));
        // A failed check is marked by both its box and the check button being enabled again, so
        // the wait needs both.
        ASSERT_TRUE(Platform::waitUntil([&] { return !env.dialogs.shown().isEmpty() && news->cmdNewMessage->isEnabled(); }, kSettleMs));
        // Gives the HTTP window up to two seconds to go, without failing the case if it lingers.
        Platform::waitUntil([] { return !frmHTTP::loadedInstance(); }, 2000);
        EXPECT_EQ(env.dialogs.prompts().size(), 1);
        EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(QString::fromLatin1(c.box)));
        // After the box the stored news is shown; with nothing stored the title and message stay
        // empty.
        EXPECT_EQ(news->lblTitle->text(), c.stored ? u"Older news"_s : QString());
        EXPECT_EQ(message(news), c.stored ? u"Old message\r\n"_s : QString());
        EXPECT_EQ(TestSupport::TestEnvironment::readFile(newsFile()), c.stored ? kOlder : QByteArray());
        TestSupport::clickOn(news->cmdClose);
        TestSupport::TestEnvironment::dropQueuedCalls();
        env.dialogs.clearLog();
    }
}

TEST_F(NewsTest, AReplyAfterTheWindowClosedIsDropped)
{
    // The reply is held back 300 ms, so the window is closed before it arrives.
    server.setHandler([](QTcpSocket *client, const QByteArray &) {
        // The timer is tied to the socket, so it does not fire if the socket is destroyed first.
        QTimer::singleShot(300, client, [client] {
            client->write(LoopbackServer::httpReply(200, kNews));
            client->disconnectFromHost();
        });
    });
    frmNews *news = frmNews::instance();
    EXPECT_TRUE(TestSupport::showWindow(news));
    ASSERT_TRUE(server.waitForRequests(1, kSettleMs));
    TestSupport::clickOn(news->cmdClose);
    // Clicking Close removes the window at once, before the reply has come.
    EXPECT_FALSE(frmNews::loadedInstance());
    EXPECT_TRUE(Platform::waitUntil([] { return !frmHTTP::loadedInstance(); }, kSettleMs));
    // The late reply must be neither stored nor shown in a box.
    EXPECT_FALSE(QFile::exists(newsFile()));
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(NewsTest, AVeryLongLineIsShownBrokenAndStoredWhole)
{
    // One message line of 100000 characters, then a short line "end".
    const QByteArray stored = "[News]\r\nTitle=Long\r\nDate=2026-12-02\r\nMessage=" + QByteArray(100000, 'w') + "\r\nend\r\n";
    env.writeFile(newsFile(), stored);
    setCheckAtOpen("0");
    frmNews *news = frmNews::instance();
    EXPECT_TRUE(TestSupport::showWindow(news));
    ASSERT_TRUE(Platform::waitUntil([news] { return news->lblTitle->text() == u"Long"_s; }, kSettleMs));
    const QStringList lines = message(news).split(u"\r\n"_s);
    // With lines of at most 1024 characters, as the first case below shows: 97 full lines hold
    // 99328 characters, one more holds the remaining 672, then "end" and the empty piece after the
    // final CR LF give 100 pieces, that is 97 + 3.
    ASSERT_EQ(lines.size(), 100000 / NewsText::kMaxShownLineChars + 3);
    for (const QString &line : lines)
        EXPECT_LE(line.size(), NewsText::kMaxShownLineChars);
    // Breaking only inserts CR LF: joined again the pieces give every character back, none lost.
    EXPECT_EQ(lines.join(QString()), QString(100000, u'w') + u"end"_s);
    // Only the shown text is broken; the file keeps the long line whole.
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(newsFile()), stored);

    // 1025 characters break after 1024; two lines of 1024 already apart stay as they are; more
    // than kMaxShownChars characters are cut to kMaxShownChars.
    const struct { QString message, shown; } cases[] = {
        {QString(1025, u'a'), QString(1024, u'a') + u"\r\na"_s},
        {QString(1024, u'a') + u"\r\n"_s + QString(1024, u'b'), QString(1024, u'a') + u"\r\n"_s + QString(1024, u'b')},
        {QString(NewsText::kMaxShownChars + 5, u'\n'), QString(NewsText::kMaxShownChars, u'\n')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NewsText::shownText(c.message), c.shown);
}

// A title of one huge word from the vendor is stored whole, and shown cut and broken at every
// opening, fetched or stored; markup in it is shown as text.
TEST_F(NewsTest, AHugeTitleIsShownCutAndBrokenAtEveryOpening)
{
    // A leading "<b>" and then 1 MiB of one letter, so the title is both markup and one word far
    // longer than a line.
    const QByteArray title = "<b>" + QByteArray(1024 * 1024, 't');
    const QByteArray reply = "[News]\r\nTitle=" + title + "\r\nDate=2026-12-03\r\nMessage=short";
    server.replyWith(LoopbackServer::httpReply(200, reply));
    // The expected text comes from shownTitle itself, so the loop checks the window uses it at
    // both openings; its shape is checked after the loop.
    const QString expected = NewsText::shownTitle(QString::fromLatin1(title));
    // "1" fetches the reply and stores it; "0" then shows what the first pass stored, without a
    // fetch.
    for (const char *checkAtOpen : {"1", "0"}) {
        SCOPED_TRACE(checkAtOpen);
        setCheckAtOpen(checkAtOpen);
        frmNews *news = open();
        ASSERT_TRUE(settled(news));
        EXPECT_EQ(news->lblTitle->text(), expected);
        EXPECT_EQ(news->lblTitle->textFormat(), Qt::PlainText);
        EXPECT_EQ(message(news), u"short\r\n"_s);
        // Deleting the window makes the next open() build a new one.
        delete news;
    }
    // The title is stored whole, with one CR LF after the reply's last line.
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(newsFile()), reply + "\r\n");

    const QStringList lines = expected.split(u'\n');
    // The title breaks with a bare LF; joined, the lines are exactly the first kMaxTitleChars
    // characters, so cutting drops the rest and breaking adds only LF.
    EXPECT_EQ(lines.join(QString()), QString::fromLatin1(title.left(NewsText::kMaxTitleChars)));
    for (const QString &line : lines)
        EXPECT_LE(line.size(), NewsText::kMaxTitleLineChars);
    // A title that already has a line break keeps it unchanged.
    EXPECT_EQ(NewsText::shownTitle(u"a\nb"_s), u"a\nb"_s);
}

// A long title breaks at blanks, and inside a word only when the word is longer than a line.
TEST_F(NewsTest, TheTitleBreaksAtBlanks)
{
    // Traced: "Engine data for the redesigned directories is ready: update your" is 64 characters
    // and adding " engine" would pass 64, so the break falls there.
    const QString words = u"Engine data for the redesigned directories is ready: update your engine data today"_s;
    const QString longWord = QString(70, u'w');
    // A 70-character word is longer than a line, so it is cut after 64 with the remaining 6 kept
    // on the next line together with " b"; 64 characters then " y" break at the blank instead.
    const struct { QString title, shown; } cases[] = {
        {words, u"Engine data for the redesigned directories is ready: update your\nengine data today"_s},
        {u"Short title"_s, u"Short title"_s},
        {u"a "_s + longWord + u" b"_s, u"a\n"_s + longWord.left(64) + u"\n"_s + longWord.mid(64) + u" b"_s},
        {QString(64, u'x') + u" y"_s, QString(64, u'x') + u"\ny"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NewsText::shownTitle(c.title), c.shown) << c.title.toStdString();

    // The same title read from a stored file with the check off is broken the same way in the
    // window.
    setCheckAtOpen("0");
    env.writeFile(newsFile(), "[News]\r\nTitle=" + words.toLatin1() + "\r\nDate=2026-12-03\r\nMessage=short\r\n");
    frmNews *news = open();
    ASSERT_TRUE(settled(news));
    EXPECT_EQ(news->lblTitle->text(), cases[0].shown);
    delete news;
}
