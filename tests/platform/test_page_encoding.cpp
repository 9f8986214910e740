// A page's encoding, decided in its order, its letters, and the bytes edited text puts back.
#include "platform/PageEncoding.h"

#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

using namespace PageEncoding;

namespace PageEncoding {
void PrintTo(const Encoding &encoding, std::ostream *out)
{
    *out << int(encoding.kind()) << ' ' << encoding.name().constData();
}
} // namespace PageEncoding

namespace {
Encoding charset(const char16_t *name)
{
    return encodingOfCharset(QStringView(name));
}
} // namespace

TEST(PageEncoding, TheMarkTheHeaderTheDeclarationThenTheBytesDecide)
{
    const QString latin = QStringLiteral("caf\u00C3\u00A9");   // "café" read byte for byte
    const struct { const char *page; const char *header; Encoding expected; QString letters; } cases[] = {
        {"\xEF\xBB\xBF" "caf\xC3\xA9", "Content-Type: text/html; charset=windows-1252", Encoding::Utf8, QStringLiteral("caf\u00E9")},
        {"<meta charset=windows-1252>caf\xC3\xA9", "Content-Type: text/html\r\nContent-Type: text/html; Charset=\"UTF-8\"\r\n",
         Encoding::Utf8, QStringLiteral("<meta charset=windows-1252>caf\u00E9")},
        {"<meta charset=windows-1252>caf\xC3\xA9", "Content-Type: text/html\r\nX-Note: charset=utf-8", Encoding::Windows1252,
         QStringLiteral("<meta charset=windows-1252>") + latin},
        {"<head><meta charset=\"utf8\"></head>caf\xE9\xC3", "", Encoding::Utf8,
         QStringLiteral("<head><meta charset=\"utf8\"></head>caf\uFFFD\uFFFD")},
        {"<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\"></HEAD>", "", Encoding::Utf8, {}},
        {"<head><meta http-equiv='content-type' content='text/html;charset=ISO-8859-1'>caf\xC3\xA9", "",
         Encoding::Windows1252, {}},
        {"<head><meta charset = us-ascii /></head>", "", Encoding::Windows1252, {}},
        {"<head><meta charset=koi8-r></head>\xF0\xD2\xC9", "", charset(u"koi8-r"),
         QStringLiteral("<head><meta charset=koi8-r></head>\u041F\u0440\u0438")},
        {"<meta charset=windows-1251>\xCC\xEE\xF1\xEA\xE2\xE0", "", charset(u"windows-1251"),
         QStringLiteral("<meta charset=windows-1251>\u041C\u043E\u0441\u043A\u0432\u0430")},
        {"<meta charset=Shift_JIS>\x93\x8C\x8B\x9E", "", charset(u"shift_jis"), QStringLiteral("<meta charset=Shift_JIS>\u6771\u4EAC")},
        {"<meta charset=iso-8859-15>5 \xA4", "", charset(u"iso-8859-15"), QStringLiteral("<meta charset=iso-8859-15>5 \u20AC")},
        {"<meta charset=windows-1250>\x8A", "", charset(u"windows-1250"), QStringLiteral("<meta charset=windows-1250>\u0160")},
        {"x\xB0\xA1", "Content-Type: text/html; charset=euc-kr", charset(u"euc-kr"), QStringLiteral("x\uAC00")},
        // A stateful encoding's letters do not give the page back; a name Qt does not know.
        {"<meta charset=iso-2022-jp>\x1B$B5~\x1B(B", "", Encoding::Other, QStringLiteral("<meta charset=iso-2022-jp>\x1B$B5~\x1B(B")},
        {"<meta charset=iso-2022-jp>ascii", "", charset(u"iso-2022-jp"), {}},
        {"<meta charset=x-unknown-1>\xC1", "", Encoding::Other, QStringLiteral("<meta charset=x-unknown-1>\u00C1")},
        {"<meta charset=utf-16>x", "", Encoding::Other, {}},
        // A declaration in a comment is not the page's; an open comment hides the rest.
        {"<head><!-- <meta charset=\"windows-1252\"> --><meta charset=\"utf-8\">caf\xC3\xA9", "", Encoding::Utf8, {}},
        {"<head><!--><meta charset=koi8-r>--><meta charset=utf-8>", "", charset(u"koi8-r"), {}},
        {"<head><!-- <meta charset=utf-8> <body>caf\xE9", "", Encoding::CodePage, {}},
        {"<head><metadata charset=utf-8>caf\xE9", "", Encoding::CodePage, {}},
        {"<head></head><body><meta charset=utf-8>caf\xE9", "", Encoding::CodePage, {}},
        {"<head><meta name=\"description\" content=\"charset\">caf\xC3\xA9", "", Encoding::Utf8, {}},
        {"caf\xC3\xA9 \xD0\xA0 \xF0\x9F\x98\x80", "", Encoding::Utf8, QStringLiteral("caf\u00E9 \u0420 \U0001F600")},
        {"plain ascii", "", Encoding::CodePage, QStringLiteral("plain ascii")},
        {"caf\xE9", "", Encoding::CodePage, QStringLiteral("caf\u00E9")},
        {"\xC0\xAF \xC3\xA9", "", Encoding::CodePage, {}},       // an overlong form is no UTF-8
        {"\xED\xA0\x80 \xC3\xA9", "", Encoding::CodePage, {}},   // nor a surrogate
        {"\xF4\x90\x80\x80 \xC3\xA9", "", Encoding::CodePage, {}},   // nor beyond U+10FFFF
        {"caf\xC3", "", Encoding::CodePage, {}},                 // a sequence cut at the end
    };
    for (const auto &c : cases) {
        const QByteArray page(c.page);
        const QString header = QString::fromLatin1(c.header);
        EXPECT_EQ(pageEncoding(page, header), c.expected) << c.page;
        if (!c.letters.isNull()) {
            EXPECT_EQ(decodePage(page, header), c.letters) << c.page;
        }
    }
}

// A UTF-16 page is known by its byte-order mark alone, on a page of an even length.
TEST(PageEncoding, AUtf16PageIsKnownByItsMark)
{
    const struct { QByteArray page; Encoding expected; QString letters; } cases[] = {
        {QByteArray("\xFF\xFE<\0\x1C\x04", 6), Encoding::Utf16LE, QStringLiteral("<\u041C")},
        {QByteArray("\xFE\xFF\0<\x04\x1C\xD8\x3D", 8), Encoding::Utf16BE, QStringLiteral("<\u041C\xD83D")},
        {QByteArray("\xFF\xFE<\0x", 5), Encoding::CodePage, QStringLiteral("\u00FF\u00FE<\0x")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pageEncoding(c.page), c.expected);
        EXPECT_EQ(decodePage(c.page), c.letters);
        // The editors' view of the page gives its bytes back, a lone surrogate too.
        EXPECT_EQ(editBytes(editText(c.page, c.expected), c.expected), c.page);
    }
    EXPECT_EQ(encodeEdited(QByteArray("a\0\x3D\xD8", 4), QStringLiteral("a\xD83D\U0001F600"), Encoding::Utf16LE),
              QByteArray("a\0\x3D\xD8\x3D\xD8\0\xDE", 8));
}

// Only what differs from the page's own value is encoded; the letters both share keep their bytes.
TEST(PageEncoding, AnEditKeepsTheBytesOfTheLettersItShares)
{
    const Encoding cyrillic = charset(u"windows-1251");
    const Encoding japanese = charset(u"shift_jis");
    const struct { const char *original; QString edited; Encoding encoding; QByteArray expected; } cases[] = {
        {"\xCC\xEE\xF1\xEA\xE2\xE0", QStringLiteral("\u041E\u0442\u0435\u043B\u044C \u041C\u043E\u0441\u043A\u0432\u0430 2024"),
         cyrillic, "\xCE\xF2\xE5\xEB\xFC \xCC\xEE\xF1\xEA\xE2\xE0 2024"},
        {"", QStringLiteral("caf\u00E9 \u0421\U0001F600"), cyrillic, "caf&#233; \xD1&#128512;"},
        {"\xD0\x98\xD0\xBC\xD1\x8F \xC3", QStringLiteral("x"), cyrillic, "x"},
        {"\x93\x8C", QStringLiteral("\u6771\u4EAC <"), japanese, "\x93\x8C\x8B\x9E <"},
        {"", QStringLiteral("\u6771"), charset(u"iso-2022-jp"), "&#26481;"},
        {"a\xFF\xC3" "b\xC3\xA0", QStringLiteral("a\uFFFD\uFFFD" "b\u00E0"), Encoding::Utf8, "a\xFF\xC3" "b\xC3\xA0"},
        {"\xFF" "abc\xFE", QStringLiteral("\uFFFD" "aXc\uFFFD"), Encoding::Utf8, "\xFF" "aXc\xFE"},
        {"\xF0\x9F\x98\x80", QStringLiteral("\U0001F600!"), Encoding::Utf8, "\xF0\x9F\x98\x80!"},
        {"", QStringLiteral("Cr\u00E8me \u043F"), Encoding::Utf8, "Cr\xC3\xA8me \xD0\xBF"},
        {"", QStringLiteral("Cr\u00E8me \u043F"), Encoding::CodePage, "Cr\xE8me &#1087;"},
        {"\xC1\xC2", QStringLiteral("\u00C1\u00C2 \u00E9\U0001F600"), Encoding::Other, "\xC1\xC2 &#233;&#128512;"},
        {"\xC1 x \xC2", QStringLiteral("\u00C1 y \u00C2"), Encoding::Other, "\xC1 y \xC2"},
        {"aa", QStringLiteral("aaa"), Encoding::CodePage, "aaa"},
        {"abcabc", QStringLiteral("abc"), Encoding::CodePage, "abc"},
        {"x\xA0y", QStringLiteral("x y"), Encoding::CodePage, "x y"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encodeEdited(c.original, c.edited, c.encoding), c.expected) << c.original;
        // A value given back as it was read keeps every byte, a page's that its charset does not
        // read (UTF-8 under windows-1251) too.
        EXPECT_EQ(encodeEdited(c.original, decode(c.original, c.encoding), c.encoding), c.original) << c.original;
    }
}

// A page that declares windows-1252 (or a name browsers read so) is Windows-1252 on every
// machine; an undeclared one is in the user's code page.
TEST(PageEncoding, ADeclaredWindows1252PageReadsTheSameUnderAnyCodePage)
{
    Platform::setCodePage(1251);
    EXPECT_EQ(decodePage("<meta charset=iso-8859-1>Caf\xE9 \x80"), QStringLiteral("<meta charset=iso-8859-1>Caf\u00E9 \u20AC"));
    EXPECT_EQ(decodePage("Caf\xE9"), QStringLiteral("Caf\u0439"));
    EXPECT_EQ(encodeTyped(QStringLiteral("Cr\u00E8me \u0439"), Encoding::Windows1252), "Cr\xE8me &#1081;");
    EXPECT_EQ(encodeEdited("\xE9", QStringLiteral("\u00E9!"), Encoding::Windows1252), "\xE9!");
    Platform::setCodePage(1252);
}
