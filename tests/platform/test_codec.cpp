#include "platform/AnsiCodec.h"

#include "support/ExpectedFile.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringDecoder>

#include <array>
#include <vector>

using namespace Platform;

namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

} // namespace

TEST(AnsiCodec, HighBytesFollowWindows1252)
{
    EXPECT_EQ(fromAnsi(QByteArray("\x80")), QString(QChar(0x20AC)));
    EXPECT_EQ(fromAnsi(QByteArray("\x92")), QString(QChar(0x2019)));
    EXPECT_EQ(fromAnsi(QByteArray("\x9F")), QString(QChar(0x0178)));
    EXPECT_EQ(fromAnsi(QByteArray("\xE9")), QString(QChar(0x00E9)));
    // Unassigned bytes keep their value as C1 controls.
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(fromAnsi(QByteArray(1, static_cast<char>(b))).at(0).unicode(), b);
}

TEST(AnsiCodec, UnencodableCharactersBecomeQuestionMarks)
{
    bool all = true;
    EXPECT_EQ(toAnsi(QStringLiteral("a\u4E2Db\u20AC"), &all), QByteArray("a?b\x80"));
    EXPECT_FALSE(all);
    // C1 controls that stand for a Windows-1252 letter have no byte of their own.
    EXPECT_EQ(toAnsi(QString(QChar(0x0080))), QByteArray("?"));
    unsigned char b = 0;
    EXPECT_FALSE(ansiByteOf(QChar(0x0080), &b));
    EXPECT_TRUE(ansiByteOf(QChar(0x0153), &b));
    EXPECT_EQ(b, 0x9C);
}

TEST(AnsiCodec, HtmlOutputEscapesOnlyWhatHasNoByte)
{
    EXPECT_EQ(toAnsiHtml(QStringLiteral("<\u00E9\u4E2D>")), QByteArray("<\xE9&#20013;>"));
    // A character outside the basic plane becomes one reference, not two halves.
    EXPECT_EQ(toAnsiHtml(QString::fromUcs4(U"x\U0001F600")), QByteArray("x&#128512;"));
    EXPECT_EQ(toAnsiHtml(QString()), QByteArray());
    // Bytes of 0x80..0x9F on both sides of the first reference.
    EXPECT_EQ(toAnsiHtml(QStringLiteral("\u20AC\u4E2D\u2122\u00FF")), QByteArray("\x80&#20013;\x99\xFF"));
}

TEST(AnsiCodec, Utf8FileBytesSurviveTheRoundTrip)
{
    const QByteArray utf8 = QStringLiteral("caf\u00E9 \u4E2D\u6587 \u20AC").toUtf8();
    EXPECT_EQ(toAnsi(fromAnsi(utf8)), utf8);
}

TEST(AnsiCodec, UnheldProblemNamesTheFieldAndEachMissingCharacterOnce)
{
    EXPECT_FALSE(unheldProblem(QStringLiteral("The file"), QStringLiteral("Title"), QStringLiteral("Caf\u00E9 \u20AC")));
    EXPECT_FALSE(unheldProblem(QStringLiteral("The file"), QStringLiteral("Title"), QString()));
    const std::optional<QString> problem =
        unheldProblem(QStringLiteral("The file"), QStringLiteral("Title"), QString::fromUcs4(U"\u041C\u0430\u041C x\U0001F600"));
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, QString::fromUcs4(U"The file can not hold these characters of the Title: \u041C\u0430\U0001F600\r\n\r\n"
                                          U"Please change them and try again."));
}

namespace {

// Sets a code page for one test and puts Windows-1252 back after it.
struct CodePageScope {
    explicit CodePageScope(int page) { EXPECT_TRUE(setCodePage(page)); }
    ~CodePageScope() { setCodePage(1252); }
};

} // namespace

TEST(AnsiCodec, EveryByteRoundTripsInEveryCodePage)
{
    const QByteArray bytes = allBytes();
    for (int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        SCOPED_TRACE(page);
        const CodePageScope scope(page);
        EXPECT_EQ(codePage(), page);
        const QString text = fromAnsi(bytes);
        ASSERT_EQ(text.size(), 256);
        QSet<char16_t> seen;
        for (QChar c : text)
            seen.insert(c.unicode());
        EXPECT_EQ(seen.size(), 256) << "two bytes share a character";
        bool all = false;
        EXPECT_EQ(toAnsi(text, &all), bytes);
        EXPECT_TRUE(all);
        EXPECT_EQ(fromCodePage(bytes, page), text);
        EXPECT_EQ(toCodePage(text, page), bytes);
    }
}

TEST(AnsiCodec, TheCodePageSetDecidesLettersRefusalsAndReferences)
{
    struct Row {
        int page;
        QString letters;
        QByteArray bytes;
        QString refused;   // typed text the code page lacks, all of it
    };
    const Row rows[] = {
        {1251, QStringLiteral("\u041C\u0430\u0433\u0430\u0437\u0438\u043D \u20AC"), "\xCC\xE0\xE3\xE0\xE7\xE8\xED \x88",
         QStringLiteral("\u00E9")},
        {1250, QStringLiteral("\u0141\u00F3d\u017A \u0158\u00EDjen"), "\xA3\xF3" "d\x9F \xD8\xEDjen", QStringLiteral("\u0410")},
        {1253, QStringLiteral("\u0391\u03B8\u03AE\u03BD\u03B1"), "\xC1\xE8\xDE\xED\xE1", QStringLiteral("\u00E9")},
        {1254, QStringLiteral("\u0130stanbul \u015F"), "\xDDstanbul \xFE", QStringLiteral("\u0410")},
        {1252, QStringLiteral("Caf\u00E9 \u20AC"), "Caf\xE9 \x80", QStringLiteral("\u0410")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.page);
        const CodePageScope scope(row.page);
        EXPECT_EQ(toAnsi(row.letters), row.bytes);
        EXPECT_EQ(fromAnsi(row.bytes), row.letters);
        EXPECT_EQ(charsWithoutAnsiByte(row.letters), QString());
        EXPECT_EQ(charsWithoutAnsiByte(row.letters + row.refused), row.refused);
        EXPECT_TRUE(unheldProblem(QStringLiteral("The file"), QStringLiteral("Title"), row.refused));
        EXPECT_EQ(toAnsiHtml(row.letters + row.refused),
                  row.bytes + "&#" + QByteArray::number(row.refused[0].unicode()) + ';');
    }
}

TEST(AnsiCodec, BytesACodePageLeavesUnassignedKeepCharactersOfTheirOwn)
{
    // Windows-1255 assigns no letter to CA, D9-DF, FB, FC and FF; Windows-1251 none to 98.
    const CodePageScope scope(1255);
    const QString text = fromAnsi(QByteArray("\xCA\xD9\xFF"));
    for (QChar c : text)
        EXPECT_TRUE(c.unicode() >= 0xF700 && c.unicode() <= 0xF7FF) << int(c.unicode());
    EXPECT_EQ(toAnsi(text), QByteArray("\xCA\xD9\xFF"));
    EXPECT_EQ(fromCodePage(QByteArray("\x98"), 1251), QString(QChar(0x0098)));
    // A letter of another code page has no byte here and is never taken for one.
    EXPECT_EQ(toCodePage(QStringLiteral("\u00FF"), 1255), QByteArray("?"));
}

TEST(AnsiCodec, OnlyTheSingleByteWindowsCodePagesCanBeSet)
{
    for (int page : {0, 437, 850, 932, 936, 1200, 1259, 65001}) {
        EXPECT_FALSE(isCodePage(page)) << page;
        EXPECT_FALSE(setCodePage(page)) << page;
        EXPECT_EQ(codePage(), 1252) << page;
    }
}

TEST(AnsiCodec, ALocaleNameGivesTheCodePageWindowsTakesForIt)
{
    const std::pair<const char *, int> rows[] = {
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"be_BY.UTF-8", 1251}, {"bg_BG", 1251}, {"kk_KZ", 1251},
        {"sr_RS", 1251}, {"sr_RS@latin", 1250}, {"sr_ME.UTF-8", 1250}, {"bs_BA", 1250}, {"az_AZ", 1254},
        {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250}, {"sk_SK", 1250}, {"hu_HU", 1250}, {"sl_SI", 1250},
        {"hr_HR", 1250}, {"ro_RO", 1250}, {"sq_AL", 1250},
        {"el_GR.UTF-8", 1253}, {"tr_TR.UTF-8", 1254}, {"he_IL", 1255}, {"ar_EG.UTF-8", 1256}, {"fa_IR", 1256},
        {"ur_PK", 1256}, {"et_EE", 1257}, {"lv_LV", 1257}, {"lt_LT.UTF-8", 1257}, {"vi_VN", 1258},
        {"th_TH.UTF-8", 874},
        {"en_US.UTF-8", 1252}, {"de_DE@euro", 1252}, {"fr_CA", 1252}, {"ja_JP.UTF-8", 1252},
        {"zh_CN.GB18030", 1252}, {"ko_KR", 1252}, {"C", 1252}, {"C.UTF-8", 1252}, {"POSIX", 1252},
        {"", 1252}, {"RU_ru", 1251}, {"ru", 1251},
    };
    for (const auto &[name, page] : rows)
        EXPECT_EQ(codePageForLocale(QString::fromLatin1(name)), page) << name;
}

namespace {

// The character Qt's converter gives for one byte alone; 0 when it gives none (a byte the code
// page leaves unassigned).
char16_t convertedChar(QStringDecoder &decoder, unsigned char byte)
{
    decoder.resetState();
    const char raw = static_cast<char>(byte);
    const QString text = decoder.decode(QByteArrayView(&raw, 1));
    if (text.size() != 1 || text[0] == QChar::ReplacementCharacter || text[0].isSurrogate())
        return 0;
    return text[0].unicode();
}

// Every byte of the code page as Qt's converter reads it, one character each and no two alike. A
// byte it leaves unassigned, or whose character a later byte takes too, gets a stand-in of its
// own: the C1 control of its value where no byte has that, else U+F700 plus the byte.
std::array<char16_t, 256> convertedTable(int page)
{
    QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(page)).constData());
    EXPECT_TRUE(decoder.isValid()) << page;
    std::array<char16_t, 256> converted{};
    std::vector<int> byteOf(0x10000, -1);
    for (int b = 0; b < 256; ++b) {
        converted[size_t(b)] = b == 0 ? 0 : convertedChar(decoder, static_cast<unsigned char>(b));
        if (b == 0 || converted[size_t(b)] != 0)
            byteOf[converted[size_t(b)]] = b;
    }
    std::array<char16_t, 256> table{};
    for (int b = 1; b < 256; ++b) {
        char16_t u = converted[size_t(b)];
        if (u == 0 || byteOf[u] != b)
            u = b >= 0x80 && b <= 0x9F && byteOf[size_t(b)] < 0 ? char16_t(b) : char16_t(0xF700 + b);
        table[size_t(b)] = u;
        byteOf[u] = b;
    }
    return table;
}

} // namespace

// The codec's tables are generated from Qt's converters (ICU), not typed by hand, and so kept:
// a start needs no converter. VELQUIST_REWRITE_EXPECTED=1 writes them again.
TEST(AnsiCodec, TheTablesAreQtsConvertersOwn)
{
    QByteArray text = "#pragma once\n"
                      "// Generated from Qt's converters (ICU) by the test AnsiCodec.TheTablesAreQtsConvertersOwn;\n"
                      "// VELQUIST_REWRITE_EXPECTED=1 writes it again. The character of each byte from 0x80 to 0xFF\n"
                      "// of each code page (the bytes below are ASCII in all of them); a byte the code page leaves\n"
                      "// unassigned has a stand-in of its own: its C1 control where no byte has that, else U+F700\n"
                      "// plus the byte.\n"
                      "#include <array>\n\n"
                      "namespace Platform::CodePageTables {\n\n"
                      "struct HighHalf {\n    int codePage;\n    std::array<char16_t, 128> chars;\n};\n\n"
                      "inline constexpr HighHalf kHighHalves[] = {\n";
    for (int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        const std::array<char16_t, 256> table = convertedTable(page);
        for (int b = 0; b < 0x80; ++b)
            EXPECT_EQ(table[size_t(b)], b) << page;
        text += "    {" + QByteArray::number(page) + ", {";
        for (int b = 0x80; b < 0x100; ++b) {
            text += (b - 0x80) % 12 == 0 ? "\n        " : " ";
            text += "0x" + QByteArray::number(table[size_t(b)], 16).toUpper().rightJustified(4, '0') + (b < 0xFF ? "," : "");
        }
        text += "}},\n";
    }
    text += "};\n\n} // namespace Platform::CodePageTables\n";
    EXPECT_TRUE(TestSupport::matchesExpectedFile(text, QStringLiteral(VELQUIST_SOURCE_DIR "/platform/CodePageTables.h")));
}
