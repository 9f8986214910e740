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
#include "support/DeclaredPages.h"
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
const QByteArray kMeta1251 = "<meta charset=windows-1251>";
const QByteArray kCommented1252 = "<!-- <meta charset=\"windows-1252\"> --><meta charset=\"utf-8\">";
const QByteArray kMoscow1251 = "\xCC\xEE\xF1\xEA\xE2\xE0";
const QByteArray kCafeMoscow = "Caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";   // "Café Москва"

// A page's parts; the bytes it has and the bytes each update gives.
struct Page {
    QByteArray lead;   // a byte-order mark or nothing
    QByteArray declaration;
    QByteArray title;
    QByteArray keywords;
    QByteArray description = "d";
    QByteArray body = "x";
    QByteArray open = "<html><head>";

    QByteArray bytes() const
    {
        return lead + open + "<title>" + title + "</title>" + declaration + "<meta name=\"keywords\" content=\""
               + keywords + "\"><meta name=\"description\" content=\"" + description + "\"></head><body>" + body
               + "</body></html>";
    }
    QByteArray replaced(const QByteArray &t, const QByteArray &k, const QByteArray &d) const
    {
        return lead + open + "\r\n<meta name=\"keywords\" content=\"" + k + "\">\r\n<meta name=\"description\" content=\""
               + d + "\"><title>" + t + "</title>" + declaration + "</head><body>" + body + "</body></html>\r\n";
    }
    QByteArray inserted(const QByteArray &t, const QByteArray &k, const QByteArray &d) const
    {
        return Page{lead, declaration, t + title, k + keywords, d + description, body, open}.bytes() + "\r\n";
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

// Each way a page says it is UTF-8 shows its letters and counts them, a declaration in a comment
// not counting; a code page page, declared or not, as ever; a page of another encoding in it. A
// fetched page's Content-Type charset comes before its own declaration.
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
        {{{}, kMetaKoi8, "\xF0\xD2\xC9", "k"}, nullptr, u"\u041F\u0440\u0438"_s, u"k"_s},
        {{{}, kCommented1252, kCafeMoscow, "k"}, nullptr, cafeMoscow, u"k"_s},
        {{{}, {}, kMoscow1251, "k"}, "Content-Type: text/html; charset=windows-1251\r\n", u"\u041C\u043E\u0441\u043A\u0432\u0430"_s, u"k"_s},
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

// A page opened, one box typed into, Update: the typed text goes in the page's own encoding (what
// its encoding lacks, and every letter beyond ASCII in one Qt does not know or that does not give
// the page back, as "&#N;"), and the boxes left alone give back the page's bytes exactly: "à" (C3
// A0) and "Р" (D0 A0) beside a changed title, invalid bytes of a page that claims UTF-8, UTF-8 in a
// page that claims windows-1251; a UTF-16 page stays UTF-16.
TEST_F(MetaTagEncodings, AnUpdateWritesTypedLettersInThePagesEncodingAndKeepsTheRest)
{
    const QString typed = u"Cr\u00E8me br\u00FBl\u00E9e \u6771"_s;
    const QByteArray typedUtf8 = "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e \xE6\x9D\xB1";
    const QByteArray typed1252 = "Cr\xE8me br\xFBl\xE9" "e &#26481;";
    const QByteArray typedRefs = "Cr&#232;me br&#251;l&#233;e &#26481;";
    const QByteArray typedShiftJis = "Cr&#232;me br&#251;l&#233;e \x93\x8C";
    const QByteArray aLaCarte = "\xC3\xA0 la carte, \xD0\xA0\xD1\x8B\xD0\xBD\xD0\xBE\xD0\xBA";   // "à la carte, Рынок"
    const struct { Page page; bool retitle; QByteArray written; bool wide = false; } cases[] = {
        {{{}, kMetaUtf8, "T", "k", "d"}, false, typedUtf8},
        {{{}, kEquivUtf8, "T", "k", "d"}, false, typedUtf8},
        {{{}, {}, kCafeMoscow, "k", "d"}, false, typedUtf8},
        {{kBom, {}, "T", "k", "d"}, false, typedUtf8},
        {{{}, kMeta1252, "Caf\xE9", "a\xA0" "b", "d"}, false, typed1252},
        {{{}, {}, "Caf\xE9", "k", "d"}, false, typed1252},
        {{{}, kMetaKoi8, "\xF0\xD2\xC9", "\xC1\xC2", "d", "\xD7\xD8"}, false, typedRefs},
        {{{}, kCommented1252, "T", "k", "d"}, false, typedUtf8},
        {{{}, "<meta charset=shift_jis>", "\x93\x8C", "k", "d"}, false, typedShiftJis},
        {{{}, "<meta charset=shift_jis>", "\x93\x8C", "k", "d", "\x81 "}, false, typedRefs},
        {{{}, "<meta charset=iso-2022-jp>", "\x1B$B5~\x1B(B", "k", "d"}, false, typedRefs},
        {{{}, "<meta charset=x-unknown>", "\xC1", "k", "d", "\xFF"}, false, typedRefs},
        {{{}, kMeta1251, kCafeMoscow, aLaCarte, "d", "\xD0\x98"}, false, typedRefs},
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
// counted, and letters typed in that script go back as its bytes; a page that declares
// windows-1252 stays in it.
TEST_F(MetaTagEncodings, AnUndeclaredPageInTheUsersCodePageShowsAndTakesItsLetters)
{
    ASSERT_TRUE(Platform::setCodePage(1251));
    const Page page{{}, {}, "\xCC\xE0\xE3\xE0\xE7\xE8\xED", "k", "d"};
    env.writeFile(site + u"page.htm"_s, page.bytes());
    const Page western{{}, kMeta1252, "Caf\xE9", "k", "d"};
    env.writeFile(site + u"western.htm"_s, western.bytes());
    open();
    enter(site + u"page.htm"_s);
    ASSERT_TRUE(Platform::waitUntil([this] { return !w->txtTitle->text().isEmpty(); }, kWaitMs));
    EXPECT_EQ(w->txtTitle->text(), u"Магазин"_s);
    EXPECT_EQ(w->Label1[0]->text(), u"Title (7 characters)"_s);
    retype(w->txtKeyword, u"купить"_s);
    select({u"page.htm"_s});
    update(true);
    EXPECT_EQ(fileBytes(u"page.htm"_s), page.replaced(page.title, "\xEA\xF3\xEF\xE8\xF2\xFC", page.description));

    // A page that declares windows-1252 is read and written as such in any code page.
    enter(site + u"western.htm"_s);
    ASSERT_TRUE(Platform::waitUntil([this] { return w->txtTitle->text() == u"Caf\u00E9"_s; }, kWaitMs));
    retype(w->txtKeyword, u"Cr\u00E8me"_s);
    select({u"western.htm"_s});
    update(true);
    EXPECT_EQ(fileBytes(u"western.htm"_s), western.replaced(western.title, "Cr\xE8me", western.description));
    EXPECT_EQ(env.dialogs.shown().size(), 2);   // the updates' questions only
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

// Pages of five other encodings double-clicked one after another, their head tags with attributes
// or not: each shows its own letters; then a page without a head empties the boxes.
TEST_F(MetaTagEncodings, EachPageDoubleClickedShowsItsOwnLetters)
{
    const QByteArray heads[] = {"<head>", "<head profile=\"http://gmpg.org/xfn/11\">", "<HEAD prefix=\"og: http://ogp.me/ns#\">"};
    QStringList names;
    for (const TestSupport::DeclaredPage &page : TestSupport::kDeclaredPages) {
        names.append(QString::number(names.size()) + u".htm"_s);
        env.writeFile(site + names.last(), TestSupport::declaredPage(page, heads[names.size() % 3]));
    }
    env.writeFile(site + u"nohead.htm"_s, "<html><body>x</body></html>");
    open();
    for (qsizetype i = 0; i < names.size(); ++i) {
        TestSupport::doubleClickRow(w->lsvDirs, row(names[i]));
        const QString letters = TestSupport::kDeclaredPages[i].letters;
        EXPECT_EQ(w->txtTitle->text(), letters) << TestSupport::kDeclaredPages[i].charset;
        EXPECT_EQ(modCommon::multiLineText(w->txtKeyword), letters) << TestSupport::kDeclaredPages[i].charset;
        EXPECT_EQ(w->Label1[0]->text(), u"Title ("_s + QString::number(letters.size()) + u" characters)"_s);
    }
    TestSupport::doubleClickRow(w->lsvDirs, row(u"nohead.htm"_s));
    EXPECT_EQ(w->txtTitle->text(), QString());
    EXPECT_EQ(modCommon::multiLineText(w->txtKeyword), QString());
    EXPECT_EQ(w->Label1[0]->text(), u"Title:"_s);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// A windows-1251 page: words typed around its title go in as its own bytes beside the title's; a
// typed "Санкт" is shown as such when the page is read again; its tags, shown, are written into a
// UTF-8 page as letters.
TEST_F(MetaTagEncodings, AWindows1251PageTakesTypedLettersAndGivesItsLetters)
{
    const Page russian{{}, kMeta1251, kMoscow1251, "k", "d"};
    const Page utf8{{}, kMetaUtf8, "T", "k", "d"};
    env.writeFile(site + u"ru.htm"_s, russian.bytes());
    env.writeFile(site + u"u8.htm"_s, utf8.bytes());
    open();
    enter(site + u"ru.htm"_s);
    w->txtTitle->setFocus();
    QTest::keyClick(w->txtTitle, Qt::Key_Home);
    TestSupport::typeText(w->txtTitle, u"\u041E\u0442\u0435\u043B\u044C "_s);
    QTest::keyClick(w->txtTitle, Qt::Key_End);
    TestSupport::typeText(w->txtTitle, u" 2024"_s);
    retype(w->txtDescription, u"\u0421\u0430\u043D\u043A\u0442"_s);
    select({u"ru.htm"_s});
    update(true);
    const QByteArray title = "\xCE\xF2\xE5\xEB\xFC \xCC\xEE\xF1\xEA\xE2\xE0 2024";
    EXPECT_EQ(fileBytes(u"ru.htm"_s), russian.replaced(title, "k", "\xD1\xE0\xED\xEA\xF2"));

    w->txtTitle->clear();
    enter(site + u"ru.htm"_s);
    EXPECT_EQ(w->txtTitle->text(), u"\u041E\u0442\u0435\u043B\u044C \u041C\u043E\u0441\u043A\u0432\u0430 2024"_s);
    EXPECT_EQ(modCommon::multiLineText(w->txtDescription), u"\u0421\u0430\u043D\u043A\u0442"_s);
    select({u"u8.htm"_s});
    update(true);
    EXPECT_EQ(fileBytes(u"u8.htm"_s), utf8.replaced(QString(w->txtTitle->text()).toUtf8(), "k", "\xD0\xA1\xD0\xB0\xD0\xBD\xD0\xBA\xD1\x82"));
}

// The bulk update over pages whose html and head tags carry attributes, after a UTF-8 and a UTF-16
// byte-order mark: the tags go into the head they have, in each page's encoding, never a second
// head; a page with neither gets its head after its mark, never in front of it.
TEST_F(MetaTagEncodings, TheBulkUpdateFindsAHeadWithAttributesAfterTheMark)
{
    const QByteArray tags = "<html lang=\"fr\"><head prefix=\"og: http://ogp.me/ns#\">";
    const Page page{kBom, {}, "Caf\xC3\xA9", "k", "d", "x", tags};
    const QByteArray title = "Cr\xC3\xA8me";
    for (const bool replace : {false, true}) {
        env.writeFile(site + u"bom8.htm"_s, page.bytes());
        env.writeFile(site + u"bom16.htm"_s, utf16(Page{{}, {}, page.title, "k", "d", "x", tags}.bytes()));
        env.writeFile(site + u"bare16.htm"_s, utf16("<p>x</p>"));
        open();
        retype(w->txtTitle, u"Cr\u00E8me"_s);
        retype(w->txtKeyword, u"k"_s);
        retype(w->txtDescription, u"d"_s);
        select({u"bom8.htm"_s, u"bom16.htm"_s, u"bare16.htm"_s});
        update(replace);
        const QByteArray expected = replace ? page.replaced(title, "k", "d") : page.inserted(title, "k", "d");
        EXPECT_EQ(fileBytes(u"bom8.htm"_s), expected) << replace;
        EXPECT_EQ(fileBytes(u"bom16.htm"_s), utf16(expected.mid(kBom.size()))) << replace;
        const QByteArray block = "<head>\r\n<meta name=\"keywords\" content=\"k\">\r\n<meta name=\"description\" content=\"d\">\r\n</head>";
        EXPECT_EQ(fileBytes(u"bare16.htm"_s), utf16((replace ? block : QByteArray()) + "<p>x</p>\r\n")) << replace;
    }
}

// A title changed alone on a page with LF line ends keeps the keywords and description it has, LF
// and all, as a two-line title nobody changed keeps its CR LF; an edited multi-line value takes the
// page's own line ends, in replace and insert mode.
TEST_F(MetaTagEncodings, AnEditChangesOnlyWhatWasEdited)
{
    const QByteArray lf = "<html>\n<head>\n<title>Old</title>\n<meta name=\"keywords\" content=\"a,\nb\">\n"
                          "<meta name=\"description\" content=\"one\ntwo\">\n</head>\n<body>x</body>\n</html>\n";
    const QByteArray lfTags = "<html>\n<head>\r\n<meta name=\"keywords\" content=\"";
    const QByteArray lfRest = "\">\r\n<meta name=\"description\" content=\"one\ntwo\">\n<title>";
    const QByteArray lfEnd = "</title>\n\n\n</head>\n<body>x</body>\n</html>\n\r\n";
    const struct { QByteArray page; QString title; QStringList keywordLines; QByteArray written; bool replace = true; } cases[] = {
        {lf, u"New"_s, {}, lfTags + "a,\nb" + lfRest + "New" + lfEnd},
        {lf, QString(), {u"x,"_s, u"y,"_s, u"z"_s}, lfTags + "x,\ny,\nz" + lfRest + "Old" + lfEnd},
        {"<head><title>Two\r\nlines</title><meta name=keywords content=k><meta name=description content=d></head>", QString(),
         {u"x"_s}, "<head>\r\n<meta name=\"keywords\" content=\"x\">\r\n<meta name=\"description\" content=\"d\"><title>Two\r\nlines</title></head>\r\n"},
        {lf, QString(), {u"x,"_s, u"y"_s},
         "<html>\n<head>\n<title>OldOld</title>\n<meta name=\"keywords\" content=\"x,\nya,\nb\">\n"
         "<meta name=\"description\" content=\"one\ntwoone\ntwo\">\n</head>\n<body>x</body>\n</html>\n\r\n", false},
    };
    for (const auto &c : cases) {
        env.writeFile(site + u"page.htm"_s, c.page);
        open();
        enter(site + u"page.htm"_s);
        if (!c.title.isNull())
            retype(w->txtTitle, c.title);
        if (!c.keywordLines.isEmpty()) {
            retype(w->txtKeyword, c.keywordLines.first());
            for (const QString &line : c.keywordLines.mid(1)) {
                QTest::keyClick(w->txtKeyword, Qt::Key_Return);
                TestSupport::typeText(w->txtKeyword, line);
            }
        }
        select({u"page.htm"_s});
        update(c.replace);
        EXPECT_EQ(fileBytes(u"page.htm"_s), c.written) << c.page.data();
    }
}
