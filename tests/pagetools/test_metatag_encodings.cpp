// The meta-tag editor over pages in different encodings: what the boxes show of a page, local or
// fetched, and the exact bytes an update writes, typed letters in the page's own encoding and
// every byte nobody edited kept.
#include "MetaTagFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTest>

#include "core/modCommon.h"
#include "platform/AnsiCodec.h"
#include "support/LoopbackServer.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;

namespace {

constexpr int kWaitMs = 8000;

const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kMetaUtf8 = "<meta charset=\"utf-8\">";
const QByteArray kEquivUtf8 = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">";
const QByteArray kMeta1252 = "<meta charset=windows-1252>";
const QByteArray kMetaKoi8 = "<meta charset=koi8-r>";
const QByteArray kCafeMoscow = "Caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";   // "Café Москва"

// A page's parts; the bytes it has and the bytes each update gives.
struct Page {
    QByteArray lead;   // a byte-order mark or nothing
    QByteArray declaration;
    QByteArray title;
    QByteArray keywords;
    QByteArray description = "d";
    QByteArray body = "x";

    QByteArray bytes() const
    {
        return lead + "<html><head><title>" + title + "</title>" + declaration + "<meta name=\"keywords\" content=\""
               + keywords + "\"><meta name=\"description\" content=\"" + description + "\"></head><body>" + body
               + "</body></html>";
    }
    QByteArray replaced(const QByteArray &t, const QByteArray &k, const QByteArray &d) const
    {
        return lead + "<html><head>\r\n<meta name=\"keywords\" content=\"" + k + "\">\r\n<meta name=\"description\" content=\""
               + d + "\"><title>" + t + "</title>" + declaration + "</head><body>" + body + "</body></html>\r\n";
    }
    QByteArray inserted(const QByteArray &t, const QByteArray &k, const QByteArray &d) const
    {
        return Page{lead, declaration, t + title, k + keywords, d + description, body}.bytes() + "\r\n";
    }
};

// A page's UTF-8 bytes as UTF-16 (little-endian) after its byte-order mark.
QByteArray utf16(const QByteArray &utf8)
{
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(toUtf16(QString::fromUtf8(utf8)));
}

class MetaTagEncodings : public MetaTagTest {
protected:
    void enter(const QString &address)
    {
        w->cboAddress->setEditText(address);
        QTest::keyClick(w->cboAddress, Qt::Key_Return);
    }
    // The box's text replaced by typing.
    static void retype(QWidget *box, const QString &text)
    {
        box->setFocus();
        QTest::keySequence(box, QKeySequence::SelectAll);
        TestSupport::typeText(box, text);
    }
    void update(bool replace)
    {
        TestSupport::clickOn(w->optUpdate[replace ? 1 : 0]);
        env.dialogs.answerMessage(Platform::Yes);
        TestSupport::clickOn(w->Command1[0]);
    }
    QByteArray fileBytes(const QString &name) const { return TestSupport::TestEnvironment::readFile(site + name); }
};

} // namespace

// Each way a page says it is UTF-8 shows its letters and counts them; a code page page, declared
// or not, and a page of another encoding read byte for byte as ever. A fetched page's
// Content-Type charset comes before its own declaration.
TEST_F(MetaTagEncodings, TheBoxesShowThePagesLettersInTheEncodingItDeclares)
{
    const QString cafeMoscow = u"Caf\u00E9 \u041C\u043E\u0441\u043A\u0432\u0430"_s;
    const struct { Page page; const char *header; QString title; QString keywords; } cases[] = {
        {{{}, kMetaUtf8, kCafeMoscow, "\xC3\xA0 la carte"}, nullptr, cafeMoscow, u"\u00E0 la carte"_s},
        {{{}, kEquivUtf8, kCafeMoscow, "k"}, nullptr, cafeMoscow, u"k"_s},
        {{{}, {}, kCafeMoscow, "k"}, nullptr, cafeMoscow, u"k"_s},
        {{kBom, {}, "Caf\xC3\xA9", "k"}, nullptr, u"Caf\u00E9"_s, u"k"_s},
        {{{}, kMeta1252, "Caf\xE9", "a\xA0" "b"}, nullptr, u"Caf\u00E9"_s, u"a\u00A0b"_s},
        {{{}, {}, "Caf\xE9", "k"}, nullptr, u"Caf\u00E9"_s, u"k"_s},
        {{{}, kMetaKoi8, "\xF0\xD2\xC9", "k"}, nullptr, u"\u00F0\u00D2\u00C9"_s, u"k"_s},
        {{{}, kMetaUtf8, "Caf\xE9", "k"}, nullptr, u"Caf\uFFFD"_s, u"k"_s},
        {{{}, kMeta1252, kCafeMoscow, "k"}, "Content-Type: text/html; charset=utf-8\r\n", cafeMoscow, u"k"_s},
        {{{}, kMetaUtf8, "Caf\xE9", "k"}, "Content-Type: text/html; charset=ISO-8859-1\r\n", u"Caf\u00E9"_s, u"k"_s},
    };
    LoopbackServer server;
    open();
    for (const auto &c : cases) {
        QString address = site + u"page.htm"_s;
        env.writeFile(address, c.page.bytes());
        if (c.header) {
            server.replyWith(LoopbackServer::httpReply(200, c.page.bytes(), c.header));
            address = server.hostPort() + u"/page.htm"_s;
        }
        w->txtTitle->clear();
        enter(address);
        ASSERT_TRUE(Platform::waitUntil([this] { return !w->txtTitle->text().isEmpty(); }, kWaitMs)) << c.page.title.data();
        EXPECT_EQ(w->txtTitle->text(), c.title) << c.page.title.data();
        EXPECT_EQ(modCommon::multiLineText(w->txtKeyword), c.keywords) << c.page.title.data();
        EXPECT_EQ(w->Label1[0]->text(), u"Title ("_s + QString::number(c.title.size()) + u" characters)"_s);
    }
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// A page opened, one box typed into, Update: the typed text goes in the page's own encoding (what a
// code page lacks, and every letter beyond ASCII in another encoding, as "&#N;"), and the boxes
// left alone give back the page's bytes exactly: "à" (C3 A0) and "Р" (D0 A0) beside a changed
// title, invalid bytes of a page that claims UTF-8; a UTF-16 page stays UTF-16.
TEST_F(MetaTagEncodings, AnUpdateWritesTypedLettersInThePagesEncodingAndKeepsTheRest)
{
    const QString typed = u"Cr\u00E8me br\u00FBl\u00E9e"_s;
    const QByteArray typedUtf8 = "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e";
    const QByteArray typed1252 = "Cr\xE8me br\xFBl\xE9" "e";
    const QByteArray typedRefs = "Cr&#232;me br&#251;l&#233;e";
    const QByteArray aLaCarte = "\xC3\xA0 la carte, \xD0\xA0\xD1\x8B\xD0\xBD\xD0\xBE\xD0\xBA";   // "à la carte, Рынок"
    const struct { Page page; bool retitle; QByteArray written; bool wide = false; } cases[] = {
        {{{}, kMetaUtf8, "T", "k", "d"}, false, typedUtf8},
        {{{}, kEquivUtf8, "T", "k", "d"}, false, typedUtf8},
        {{{}, {}, kCafeMoscow, "k", "d"}, false, typedUtf8},
        {{kBom, {}, "T", "k", "d"}, false, typedUtf8},
        {{{}, kMeta1252, "Caf\xE9", "a\xA0" "b", "d"}, false, typed1252},
        {{{}, {}, "Caf\xE9", "k", "d"}, false, typed1252},
        {{{}, kMetaKoi8, "\xF0\xD2\xC9", "\xC1\xC2", "d", "\xD7\xD8"}, false, typedRefs},
        {{{}, kMetaUtf8, "T", "\xE9t\xE9 \xC3", "d", "\xFF\xC3\xA0\xE0"}, false, typedUtf8},
        {{{}, {}, "Old", aLaCarte, "\xD0\xA0" "d\xC2\xA0"}, true, typedUtf8},
        {{{}, kMetaUtf8, "Old", aLaCarte, "d", "\xE9"}, true, typedUtf8},
        {{{}, {}, kCafeMoscow, aLaCarte, "d"}, false, typedUtf8, true},
    };
    open();
    for (const auto &c : cases) {
        env.writeFile(site + u"page.htm"_s, c.wide ? utf16(c.page.bytes()) : c.page.bytes());
        w->addDirs(site);
        w->txtTitle->clear();
        enter(site + u"page.htm"_s);
        retype(c.retitle ? static_cast<QWidget *>(w->txtTitle) : w->txtDescription, typed);
        select({u"page.htm"_s});
        update(true);
        const QByteArray expected = c.retitle ? c.page.replaced(c.written, c.page.keywords, c.page.description)
                                              : c.page.replaced(c.page.title, c.page.keywords, c.written);
        EXPECT_EQ(fileBytes(u"page.htm"_s), c.wide ? utf16(expected) : expected) << c.page.bytes().data();
    }
    EXPECT_EQ(env.dialogs.shown().size(), std::size(cases));   // each update's question only
}

// In the user's own code page a page that declares nothing and is not UTF-8 shows its letters,
// counted, and letters typed in that script go back as its bytes.
TEST_F(MetaTagEncodings, AnUndeclaredPageInTheUsersCodePageShowsAndTakesItsLetters)
{
    ASSERT_TRUE(Platform::setCodePage(1251));
    const Page page{{}, {}, "\xCC\xE0\xE3\xE0\xE7\xE8\xED", "k", "d"};
    env.writeFile(site + u"page.htm"_s, page.bytes());
    open();
    enter(site + u"page.htm"_s);
    ASSERT_TRUE(Platform::waitUntil([this] { return !w->txtTitle->text().isEmpty(); }, kWaitMs));
    EXPECT_EQ(w->txtTitle->text(), u"Магазин"_s);
    EXPECT_EQ(w->Label1[0]->text(), u"Title (7 characters)"_s);
    retype(w->txtKeyword, u"купить"_s);
    select({u"page.htm"_s});
    update(true);
    EXPECT_EQ(fileBytes(u"page.htm"_s), page.replaced(page.title, "\xEA\xF3\xEF\xE8\xF2\xFC", page.description));
    EXPECT_EQ(env.dialogs.shown().size(), 1);   // the update's question only
}

// The bulk update over a folder: each selected page takes the typed boxes in its own encoding, in
// insert and in replace mode; the code page pages get the bytes they always got.
TEST_F(MetaTagEncodings, TheBulkUpdateWritesEachPageInItsOwnEncoding)
{
    const Page pages[] = {
        {{}, kMetaUtf8, "T", "k", "d"},
        {{}, {}, kCafeMoscow, "k", "d"},
        {kBom, kEquivUtf8, "T", "k", "d", "\xFE"},
        {{}, kMeta1252, "Caf\xE9", "k", "d"},
        {{}, {}, "T", "k", "d"},
    };
    const QByteArray utf8[] = {"Cr\xC3\xA8me", "br\xC3\xBBl\xC3\xA9" "e, \xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA", "Caf\xC3\xA9"};
    const QByteArray codePage[] = {"Cr\xE8me", "br\xFBl\xE9" "e, &#1087;&#1086;&#1080;&#1089;&#1082;", "Caf\xE9"};
    for (const bool replace : {false, true}) {
        QStringList names;
        for (const Page &page : pages) {
            names.append(QString::number(names.size()) + u".htm"_s);
            env.writeFile(site + names.last(), page.bytes());
        }
        open();
        for (QWidget *box : {static_cast<QWidget *>(w->txtTitle), static_cast<QWidget *>(w->txtKeyword),
                             static_cast<QWidget *>(w->txtDescription)})
            retype(box, box == w->txtTitle ? u"Cr\u00E8me"_s
                        : box == w->txtKeyword ? u"br\u00FBl\u00E9e, \u043F\u043E\u0438\u0441\u043A"_s
                                               : u"Caf\u00E9"_s);
        select(names);
        update(replace);
        for (int i = 0; i < 5; ++i) {
            const QByteArray *typed = i < 3 ? utf8 : codePage;
            const QByteArray expected = replace ? pages[i].replaced(typed[0], typed[1], typed[2])
                                                : pages[i].inserted(typed[0], typed[1], typed[2]);
            EXPECT_EQ(fileBytes(names[i]), expected) << (replace ? "replace " : "insert ") << i;
        }
    }
    EXPECT_EQ(env.dialogs.shown().size(), 2);   // each update's question only
}
