/*
 * Converts between Unicode text and single-byte Windows code pages, using tables built on first
 * use from the generated high halves in CodePageTables. Each table maps every byte to a character,
 * and maps characters back to bytes through sparse 256-entry blocks chosen by the character's high
 * byte. A process-wide current code page, 1252 until setCodePage picks another, backs the ansi
 * functions, while fromCodePage, toCodePage and toCodePageHtml take the page number on each call.
 * When encoding, a character with no byte becomes '?' in plain output or a numeric character
 * reference in HTML output.
 */
#include "platform/AnsiCodec.h"

#include "platform/CodePageTables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <iterator>
#include <mutex>

namespace Platform {
namespace {

// This is the current page until setCodePage succeeds, and codePageForLocale falls back to it for
// unlisted languages.
constexpr int kDefaultCodePage = 1252;

// One code page both ways: the character of every byte, and the byte of every character that has
// one, filed by the character's high byte, then its low byte (-1 for the rest).
struct CodePageTable {
    using Block = std::array<qint16, 256>;
    std::array<char16_t, 256> charOf{};
    // Blocks are allocated only for high bytes that some byte maps into; a missing block means no
    // character in that range of 256 can be encoded.
    std::array<std::unique_ptr<Block>, 256> byteOf;

    // The high byte picks the block and the low byte the entry; for example U+00E9 is looked up in
    // block 0x00 at index 0xE9. byte may be null when only a yes or no is wanted.
    bool byteFor(char16_t u, unsigned char *byte) const
    {
        const Block *block = byteOf[u >> 8].get();
        const qint16 b = block ? (*block)[u & 0xFF] : qint16(-1);
        if (b < 0)
            return false;
        if (byte)
            *byte = static_cast<unsigned char>(b);
        return true;
    }
};

// Made from the generated half of the code page: ASCII below 0x80 in all of them.
std::unique_ptr<CodePageTable> buildTable(const CodePageTables::HighHalf &half)
{
    auto table = std::make_unique<CodePageTable>();
    for (int b = 0; b < 256; ++b) {
        const char16_t u = b < 0x80 ? char16_t(b) : half.chars[size_t(b - 0x80)];
        table->charOf[size_t(b)] = u;
        // If two bytes map to the same character, the later byte overwrites the earlier one in
        // byteOf.
        std::unique_ptr<CodePageTable::Block> &block = table->byteOf[u >> 8];
        if (!block) {
            block = std::make_unique<CodePageTable::Block>();
            block->fill(-1);
        }
        (*block)[u & 0xFF] = qint16(b);
    }
    return table;
}

const CodePageTable *tableOf(int number)
{
    // The mutex serializes the lazy building, so two threads asking for the same page build its
    // table once.
    static std::mutex lock;
    static std::array<std::unique_ptr<CodePageTable>, std::size(CodePageTables::kHighHalves)> tables;
    const std::lock_guard<std::mutex> guard(lock);
    // The number is searched for linearly in the generated list; a number that is not listed gives
    // null, which setCodePage reports as false.
    for (size_t i = 0; i < tables.size(); ++i) {
        if (CodePageTables::kHighHalves[i].codePage != number)
            continue;
        if (!tables[i])
            tables[i] = buildTable(CodePageTables::kHighHalves[i]);
        return tables[i].get();
    }
    return nullptr;
}

struct Current {
    // Table and number are separate atomics: ansiTable builds the table from number on first use,
    // and setCodePage stores both.
    std::atomic<const CodePageTable *> table{nullptr};
    std::atomic<int> number{kDefaultCodePage};
};

Current &current()
{
    static Current state;
    return state;
}

const CodePageTable &ansiTable()
{
    // The acquire load pairs with the release stores, so a table seen here is seen fully built.
    const CodePageTable *table = current().table.load(std::memory_order_acquire);
    if (!table) {
        table = tableOf(current().number.load());
        current().table.store(table, std::memory_order_release);
    }
    return *table;
}

QString fromTable(QByteArrayView bytes, const CodePageTable &table)
{
    // One output character per byte, so the result has exactly the input's length.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table.charOf[static_cast<unsigned char>(bytes[i])]);
    return text;
}

QByteArray toTable(QStringView text, const CodePageTable &table, bool *allEncoded)
{
    // Each UTF-16 unit is looked up on its own and gets one byte, so the output length equals the
    // input length.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b = '?';
        if (!table.byteFor(text[i].unicode(), &b)) {
            b = '?';
            all = false;
        }
        bytes[i] = static_cast<char>(b);
    }
    if (allEncoded)
        *allEncoded = all;
    return bytes;
}

QByteArray toTableHtml(QStringView text, const CodePageTable &table)
{
    // Most text has a byte for every character: those go straight into a buffer of the final size,
    // and only from the first character without one on is the output grown piece by piece.
    const qsizetype size = text.size();
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype i = 0;
    // The fast path writes straight into the buffer until the first character that has no byte.
    for (unsigned char b = 0; i < size && table.byteFor(text[i].unicode(), &b); ++i)
        out[i] = char(b);
    if (i == size)
        return bytes;
    // From here the buffer is cut back to the part already written and grown with append; the
    // extra 16 bytes reserved give room for the first reference.
    bytes.truncate(i);
    bytes.reserve(size + 16);
    for (; i < size; ++i) {
        unsigned char b = 0;
        if (table.byteFor(text[i].unicode(), &b)) {
            bytes.append(static_cast<char>(b));
            continue;
        }
        // A valid surrogate pair becomes one reference for the whole code point, so U+1F600 gives
        // "&#128512;"; a lone surrogate is written as the value of its own unit.
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        bytes.append("&#" + QByteArray::number(static_cast<quint32>(code)) + ';');
    }
    return bytes;
}

// Languages by the code page Windows takes for them; a language not named here takes 1252.
struct LanguagePage {
    const char *language;
    int codePage;
};
constexpr LanguagePage kLanguagePages[] = {
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251}, {"sr", 1251}, {"kk", 1251},
    {"ky", 1251}, {"mn", 1251}, {"tt", 1251}, {"tg", 1251}, {"ba", 1251}, {"cv", 1251}, {"os", 1251},
    {"sah", 1251}, {"ce", 1251},
    {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250},
    {"sq", 1250}, {"bs", 1250},
    {"el", 1253},
    {"tr", 1254}, {"az", 1254}, {"uz", 1254},
    {"he", 1255}, {"iw", 1255}, {"yi", 1255},
    {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"ps", 1256}, {"ug", 1256}, {"ckb", 1256}, {"sd", 1256},
    {"et", 1257}, {"lv", 1257}, {"lt", 1257},
    {"vi", 1258},
    {"th", 874},
};

} // namespace

bool isCodePage(int codePage)
{
    return std::any_of(std::begin(CodePageTables::kHighHalves), std::end(CodePageTables::kHighHalves),
                       [codePage](const CodePageTables::HighHalf &half) { return half.codePage == codePage; });
}

// An unknown number leaves the current page unchanged and returns false; a known one has its table
// built if needed, then both the number and the table switch.
bool setCodePage(int codePage)
{
    const CodePageTable *table = tableOf(codePage);
    if (!table)
        return false;
    current().number.store(codePage);
    current().table.store(table, std::memory_order_release);
    return true;
}

int codePage()
{
    return current().number.load();
}

int codePageForLocale(const QString &name)
{
    // language[_REGION][.codeset][@modifier]
    const QString lower = name.trimmed().toLower();
    // Example: "sr_RS.UTF-8@latin" gives modifier "latin", locale "sr_rs", language "sr" and
    // region "rs", so the result is 1250.
    const qsizetype at = lower.indexOf(u'@');
    const QString modifier = at < 0 ? QString() : lower.mid(at + 1);
    const QString locale = (at < 0 ? lower : lower.left(at)).section(u'.', 0, 0);
    const QString language = locale.section(u'_', 0, 0).section(u'-', 0, 0);
    const QString region = locale.mid(language.size() + 1);
    // Script subtags in the region part, as in "az_latn_az" or "uz-cyrl", count the same as the
    // modifiers.
    const bool latin = modifier == u"latin" || region.contains(u"latn");
    const bool cyrillic = modifier == u"cyrillic" || region.contains(u"cyrl");
    if (language == u"sr")   // Serbian is written in Latin letters in Montenegro
        return latin || region == u"me" ? 1250 : 1251;
    // Cyrillic Bosnian, Azerbaijani and Uzbek take 1251; their Latin forms fall through to the
    // language table.
    if (cyrillic && (language == u"bs" || language == u"az" || language == u"uz"))
        return 1251;
    for (const LanguagePage &entry : kLanguagePages) {
        if (language == QLatin1StringView(entry.language))
            return entry.codePage;
    }
    return kDefaultCodePage;
}

bool ansiByteOf(QChar ch, unsigned char *byte)
{
    return ansiTable().byteFor(ch.unicode(), byte);
}

QString fromAnsi(const QByteArray &bytes)
{
    return fromTable(bytes, ansiTable());
}

// Points at the current table's 256 characters, indexed by byte value.
const char16_t *ansiCharacters()
{
    return ansiTable().charOf.data();
}

QByteArray toAnsi(const QString &text, bool *allEncoded)
{
    return toTable(text, ansiTable(), allEncoded);
}

QString charsWithoutAnsiByte(const QString &text)
{
    // Each missing character is listed once, in order of first appearance, with a surrogate pair
    // kept together as one character.
    QString missing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (ansiByteOf(text[i]))
            continue;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString ch = text.mid(i, pair ? 2 : 1);
        if (!missing.contains(ch))
            missing += ch;
        i += pair ? 1 : 0;
    }
    return missing;
}

std::optional<QString> unheldProblem(const QString &holder, const QString &field, const QString &text)
{
    const QString missing = charsWithoutAnsiByte(text);
    if (missing.isEmpty())
        return std::nullopt;
    return holder + QStringLiteral(" can not hold these characters of the ") + field + QStringLiteral(": ") + missing
           + QStringLiteral("\r\n\r\nPlease change them and try again.");
}

// Makes the same test as unheldProblem, but the message leaves out the characters so that the
// field's contents are not shown.
std::optional<QString> unheldSecretProblem(const QString &holder, const QString &field, const QString &text)
{
    if (charsWithoutAnsiByte(text).isEmpty())
        return std::nullopt;
    return holder + QStringLiteral(" can not hold some characters of the ") + field
           + QStringLiteral(".\r\n\r\nPlease change them and try again.");
}

QByteArray toAnsiHtml(const QString &text)
{
    return toTableHtml(text, ansiTable());
}

// These take the page on each call and leave the current page unchanged; the number must be one
// that isCodePage accepts, since the table is dereferenced directly.
QString fromCodePage(QByteArrayView bytes, int codePage)
{
    return fromTable(bytes, *tableOf(codePage));
}

QByteArray toCodePage(QStringView text, int codePage, bool *allEncoded)
{
    return toTable(text, *tableOf(codePage), allEncoded);
}

QByteArray toCodePageHtml(QStringView text, int codePage)
{
    return toTableHtml(text, *tableOf(codePage));
}

} // namespace Platform
