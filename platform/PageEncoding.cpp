#include "platform/PageEncoding.h"

#include "platform/AnsiCodec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace PageEncoding {
namespace {

const QByteArrayView kUtf8Bom("\xEF\xBB\xBF");
const QByteArrayView kUtf16LEBom("\xFF\xFE");
const QByteArrayView kUtf16BEBom("\xFE\xFF");

constexpr int kWindows1252 = 1252;

bool isUtf16(const Encoding &encoding)
{
    return encoding.kind() == Encoding::Utf16LE || encoding.kind() == Encoding::Utf16BE;
}

// The letters of 8-bit bytes, one a byte: Windows-1252 where the page declares it, else the
// user's code page.
QString byteLetters(QByteArrayView bytes, const Encoding &encoding)
{
    if (encoding.kind() == Encoding::Windows1252)
        return Platform::fromCodePage(bytes, kWindows1252);
    return Platform::fromAnsi(bytes.toByteArray());
}

// UTF-16 code units as they stand, a lone surrogate too; an odd last byte is a U+FFFD.
QString codeUnits(QByteArrayView bytes, const Encoding &encoding)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const bool big = encoding.kind() == Encoding::Utf16BE;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out[i / 2] = QChar(char16_t(big ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i])));
    if (bytes.size() % 2)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

QByteArray unitBytes(QStringView text, const Encoding &encoding)
{
    const bool big = encoding.kind() == Encoding::Utf16BE;
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i + (big ? 0 : 1)] = char(u >> 8);
        bytes[2 * i + (big ? 1 : 0)] = char(u & 0xFF);
    }
    return bytes;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

qsizetype indexOfNoCase(QByteArrayView text, QByteArrayView needle, qsizetype from = 0)
{
    for (qsizetype i = from; i + needle.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < needle.size() && asciiLower(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value after "charset" in `text` (a tag or a header line): "=" then the name, quotes and
// blanks around it dropped; empty when there is none.
QByteArrayView charsetValue(QByteArrayView text)
{
    const qsizetype name = indexOfNoCase(text, "charset");
    if (name < 0)
        return {};
    qsizetype at = name + 7;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (at >= text.size() || text[at] != '=')
        return {};
    ++at;
    while (at < text.size() && (isBlank(text[at]) || text[at] == '"' || text[at] == '\''))
        ++at;
    qsizetype end = at;
    while (end < text.size() && !isBlank(text[end]) && QByteArrayView(";\"'>/").indexOf(text[end]) < 0)
        ++end;
    return text.sliced(at, end - at);
}

// Length of the valid UTF-8 sequence at `p` (`left` bytes on), 0 when it is not one: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
int sequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int n = 0;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4;
    if (n == 0 || left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0) || (b == 0xF0 && p[1] < 0x90)
        || (b == 0xF4 && p[1] >= 0x90))
        return 0;
    return n;
}

char32_t codeOf(const unsigned char *p, int n)
{
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = p[0] & kLeadMask[n];
    for (int i = 1; i < n; ++i)
        code = (code << 6) | (p[i] & 0x3F);
    return code;
}

// Whether the bytes are valid UTF-8 holding at least one multi-byte sequence.
bool isMultiByteUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    bool multiByte = false;
    for (qsizetype at = 0; at < bytes.size();) {
        const int n = sequenceLength(p + at, bytes.size() - at);
        if (n == 0)
            return false;
        multiByte = multiByte || n > 1;
        at += n;
    }
    return multiByte;
}

// The letters of UTF-8 bytes with where each begins in the bytes and in the text, and one more
// entry for the end; each byte of an invalid sequence is a U+FFFD of its own.
struct Letters {
    QString text;
    std::vector<qsizetype> byteAt;
    std::vector<qsizetype> charAt;
};

void appendLetter(QString &text, const unsigned char *p, int n)
{
    if (n == 0)
        text += QChar(QChar::ReplacementCharacter);
    else if (n == 1)
        text += QChar(char16_t(p[0]));
    else
        text += QStringView(QChar::fromUcs4(codeOf(p, n)));
}

// Each letter one byte, or one code unit of UTF-16 (an odd last byte a letter of its own).
Letters evenLetters(QByteArrayView bytes, const Encoding &encoding)
{
    const int width = isUtf16(encoding) ? 2 : 1;
    Letters letters{isUtf16(encoding) ? codeUnits(bytes, encoding) : byteLetters(bytes, encoding), {}, {}};
    for (qsizetype i = 0; i < letters.text.size(); ++i) {
        letters.byteAt.push_back(i * width);
        letters.charAt.push_back(i);
    }
    letters.byteAt.push_back(bytes.size());
    letters.charAt.push_back(letters.text.size());
    return letters;
}

Letters utf8Letters(QByteArrayView bytes)
{
    Letters letters;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype at = 0; at < bytes.size();) {
        letters.byteAt.push_back(at);
        letters.charAt.push_back(letters.text.size());
        const int n = sequenceLength(p + at, bytes.size() - at);
        appendLetter(letters.text, p + at, n);
        at += n == 0 ? 1 : n;
    }
    letters.byteAt.push_back(bytes.size());
    letters.charAt.push_back(letters.text.size());
    return letters;
}

QString decodeUtf8(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        bytes = bytes.sliced(kUtf8Bom.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const int n = sequenceLength(p + at, bytes.size() - at);
        appendLetter(text, p + at, n);
        at += n == 0 ? 1 : n;
    }
    return text;
}

// Text letter by letter: each letter's own bytes, or "&#N;" (a surrogate pair as one letter) where
// `bytesOf` gives none.
template <typename BytesOf>
QByteArray withReferences(QStringView text, BytesOf bytesOf)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QByteArray own = QChar::isSurrogate(code) ? QByteArray() : bytesOf(code);
        bytes += own.isEmpty() ? "&#" + QByteArray::number(quint32(code)) + ';' : own;
    }
    return bytes;
}

// Every character beyond ASCII as "&#N;".
QByteArray asciiWithReferences(QStringView text)
{
    return withReferences(text, [](char32_t code) { return code < 0x80 ? QByteArray(1, char(code)) : QByteArray(); });
}

// A byte a Charset's letter beyond ASCII may not hold: the editors find markup, values and their
// ends by these bytes in the page (blanks and controls, quotes, "<", "=", ">").
bool isMarkupByte(char b)
{
    return static_cast<unsigned char>(b) <= ' ' || QByteArrayView("\"'<=>").indexOf(b) >= 0;
}

// A declared charset through Qt's converters, letter by letter: a letter's bytes are those it
// gives encoded alone, and only when they decode alone to it and leave the converter as it was
// (a stateful encoding's escapes do not), so a page whose letters give its bytes in order is read
// and written in the charset exactly. Each letter is asked once.
class CharsetCodec {
public:
    explicit CharsetCodec(const QByteArray &name) : m_encoder(name.constData()), m_decoder(name.constData()) {}

    // The letter's own bytes; empty when the charset lacks the letter.
    QByteArray bytesOf(char32_t letter)
    {
        if (letter < 0x80)
            return QByteArray(1, char(letter));
        const auto known = m_known.find(letter);
        if (known != m_known.end())
            return known->second;
        // A letter the charset lacks comes out as a stand-in that does not decode to it (the
        // converters' error flags stay set once raised, so they cannot tell).
        const QString alone = QString::fromUcs4(&letter, 1);
        m_encoder.resetState();
        QByteArray bytes = m_encoder.encode(alone);
        m_decoder.resetState();
        if (bytes.isEmpty() || std::any_of(bytes.begin(), bytes.end(), isMarkupByte)
            || m_decoder.decode(bytes + '<') != alone + u'<')
            bytes.clear();
        return m_known.emplace(letter, bytes).first->second;
    }

    // The letters of the bytes, when each letter's own bytes make up the bytes in order; with
    // where each letter begins in the bytes and the text when `places` is set.
    std::optional<Letters> letters(QByteArrayView bytes, bool places)
    {
        Letters letters{m_decoder.decode(bytes), {}, {}};
        if (m_decoder.hasError())
            return std::nullopt;
        const QString &text = letters.text;
        qsizetype at = 0;
        for (qsizetype i = 0; i < text.size();) {
            if (places) {
                letters.byteAt.push_back(at);
                letters.charAt.push_back(i);
            }
            const char16_t unit = text[i].unicode();
            if (unit < 0x80) {   // an ASCII letter is its own byte
                if (at >= bytes.size() || bytes[at] != char(unit))
                    return std::nullopt;
                ++at;
                ++i;
                continue;
            }
            if (at < bytes.size() && m_letterOfByte[static_cast<unsigned char>(bytes[at])] == unit) {
                ++at;   // a one-byte letter met before
                ++i;
                continue;
            }
            const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const QByteArray own = bytesOf(pair ? QChar::surrogateToUcs4(unit, text[i + 1].unicode()) : unit);
            if (own.isEmpty() || !bytes.sliced(at).startsWith(own))
                return std::nullopt;
            if (own.size() == 1)
                m_letterOfByte[static_cast<unsigned char>(own[0])] = unit;
            at += own.size();
            i += pair ? 2 : 1;
        }
        if (at != bytes.size())
            return std::nullopt;
        if (places) {
            letters.byteAt.push_back(at);
            letters.charAt.push_back(text.size());
        }
        return letters;
    }

    // Text as the charset's bytes, a letter it lacks as "&#N;".
    QByteArray encode(QStringView text)
    {
        return withReferences(text, [this](char32_t code) { return bytesOf(code); });
    }

private:
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
    std::unordered_map<char32_t, QByteArray> m_known;
    std::array<char16_t, 256> m_letterOfByte{};   // of one-byte letters beyond ASCII, as met
};

// A Charset's letters, with their places when `places` is set, or the bytes' own letters one a
// byte when the charset does not give them back exactly.
Letters charsetLetters(QByteArrayView bytes, const Encoding &encoding, bool places)
{
    if (std::optional<Letters> letters = CharsetCodec(encoding.name()).letters(bytes, places))
        return *std::move(letters);
    return places ? evenLetters(bytes, Encoding::Other) : Letters{byteLetters(bytes, Encoding::Other), {}, {}};
}

// Labels browsers read as one of the encodings of their own kind.
bool isUtf8Label(const QString &name)
{
    return name == u"utf-8" || name == u"utf8" || name == u"unicode-1-1-utf-8";
}

bool isWindows1252Label(const QString &name)
{
    static const QStringList labels = {u"windows-1252"_s, u"iso-8859-1"_s, u"us-ascii"_s, u"ascii"_s, u"latin1"_s,
                                       u"l1"_s, u"cp1252"_s, u"x-cp1252"_s, u"iso8859-1"_s, u"iso_8859-1"_s,
                                       u"iso88591"_s, u"cp819"_s, u"ibm819"_s, u"csisolatin1"_s};
    return labels.contains(name);
}

// Whether Qt's converter of that name writes printable ASCII and line ends as themselves, as every
// page the editors search by its ASCII markup must be.
bool writesAsciiAsAscii(const QByteArray &name)
{
    QByteArray ascii = "\t\n\r";
    for (char c = ' '; c < 0x7F; ++c)
        ascii += c;
    QStringEncoder encoder(name.constData());
    QStringDecoder decoder(name.constData());
    const QString text = QString::fromLatin1(ascii);
    return encoder.isValid() && decoder.isValid() && encoder.encode(text) == ascii && decoder.decode(ascii) == text;
}

} // namespace

QString headerCharset(QStringView header)
{
    // Of several Content-Type lines the last one counts, as in a browser.
    const QByteArray bytes = Platform::toAnsi(header.toString());
    QByteArray charset;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray field = line.trimmed();
        if (indexOfNoCase(field, "content-type") == 0 && field.mid(12).trimmed().startsWith(':'))
            charset = charsetValue(field).toByteArray();
    }
    return Platform::fromAnsi(charset);
}

QString declaredCharset(QByteArrayView page)
{
    // As a browser looks: tag by tag to the end of the head, over comments.
    for (qsizetype at = page.indexOf('<'); at >= 0; at = page.indexOf('<', at + 1)) {
        const QByteArrayView tag = page.sliced(at);
        if (tag.startsWith("<!--")) {
            at = page.indexOf("-->", at + 2);
            if (at < 0)
                break;
            continue;
        }
        if (indexOfNoCase(tag.first(qMin<qsizetype>(tag.size(), 7)), "</head>") == 0
            || indexOfNoCase(tag.first(qMin<qsizetype>(tag.size(), 5)), "<body") == 0)
            break;
        if (tag.size() < 6 || indexOfNoCase(tag.first(5), "<meta") != 0 || !(isBlank(tag[5]) || tag[5] == '/'))
            continue;
        const qsizetype close = tag.indexOf('>');
        const QByteArrayView value = charsetValue(tag.first(close < 0 ? tag.size() : close));
        if (!value.isEmpty())
            return Platform::fromAnsi(value.toByteArray());
        if (close < 0)
            break;   // no later tag ends either
    }
    return QString();
}

Encoding encodingOfCharset(QStringView charset)
{
    static constexpr qsizetype kMaxNameChars = 64;
    const QString name = charset.trimmed().toString().toLower();
    if (name.isEmpty())
        return Encoding::CodePage;
    if (isUtf8Label(name))
        return Encoding::Utf8;
    if (isWindows1252Label(name))
        return Encoding::Windows1252;
    const bool printable = std::all_of(name.begin(), name.end(), [](QChar c) { return c > u' ' && c < u'\x7F'; });
    if (name.size() > kMaxNameChars || !printable || !writesAsciiAsAscii(name.toLatin1()))
        return Encoding::Other;
    return Encoding(Encoding::Charset, name.toLatin1());
}

namespace {

// The encoding the page's mark, reply header or declaration names, else its bytes; a declared
// Charset not yet tried on the page.
Encoding namedEncoding(QByteArrayView page, QStringView replyHeader)
{
    if (page.startsWith(kUtf8Bom))
        return Encoding::Utf8;
    if (page.size() % 2 == 0 && page.startsWith(kUtf16LEBom))
        return Encoding::Utf16LE;
    if (page.size() % 2 == 0 && page.startsWith(kUtf16BEBom))
        return Encoding::Utf16BE;
    QString charset = headerCharset(replyHeader);
    if (charset.isEmpty())
        charset = declaredCharset(page);
    if (charset.isEmpty())
        return isMultiByteUtf8(page) ? Encoding::Utf8 : Encoding::CodePage;
    return encodingOfCharset(charset);
}

} // namespace

Encoding pageEncoding(QByteArrayView page, QStringView replyHeader)
{
    const Encoding named = namedEncoding(page, replyHeader);
    if (named.kind() == Encoding::Charset && !CharsetCodec(named.name()).letters(page, false))
        return Encoding::Other;
    return named;
}

QString decode(QByteArrayView bytes, const Encoding &encoding)
{
    switch (encoding.kind()) {
    case Encoding::Utf8:
        return decodeUtf8(bytes);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return codeUnits(bytes, encoding)
            .remove(0, bytes.startsWith(encoding.kind() == Encoding::Utf16LE ? kUtf16LEBom : kUtf16BEBom));
    case Encoding::Charset:
        return charsetLetters(bytes, encoding, false).text;
    case Encoding::CodePage:
    case Encoding::Windows1252:
    case Encoding::Other:
        break;
    }
    return byteLetters(bytes, encoding);
}

QString decodePage(QByteArrayView page, QStringView replyHeader)
{
    // A Charset is tried on the page once: its letters, or the page's as Other reads them.
    return decode(page, namedEncoding(page, replyHeader));
}

QString decodeFetchedPage(const QString &pageChars, QStringView replyHeader)
{
    return decodePage(Platform::toAnsi(pageChars), replyHeader);
}

QByteArray encodeTyped(QStringView text, const Encoding &encoding)
{
    switch (encoding.kind()) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return unitBytes(text, encoding);
    case Encoding::CodePage:
        return Platform::toAnsiHtml(text.toString());
    case Encoding::Windows1252:
        return Platform::toCodePageHtml(text, kWindows1252);
    case Encoding::Charset:
        return CharsetCodec(encoding.name()).encode(text);
    case Encoding::Other:
        break;
    }
    return asciiWithReferences(text);
}

QByteArray encodeEdited(QByteArrayView original, QStringView edited, const Encoding &encoding)
{
    const Letters letters = encoding.kind() == Encoding::Utf8      ? utf8Letters(original)
                            : encoding.kind() == Encoding::Charset ? charsetLetters(original, encoding, true)
                                                                   : evenLetters(original, encoding);
    const QString &was = letters.text;
    const qsizetype count = qsizetype(letters.charAt.size()) - 1;
    const auto letter = [&](qsizetype i) {
        return QStringView(was).mid(letters.charAt[size_t(i)], letters.charAt[size_t(i) + 1] - letters.charAt[size_t(i)]);
    };
    // Shared letters at the start, then at the end (never overlapping those at the start).
    qsizetype front = 0;
    while (front < count && edited.mid(letters.charAt[size_t(front)]).startsWith(letter(front)))
        ++front;
    const qsizetype frontChars = letters.charAt[size_t(front)];
    qsizetype back = 0;
    while (back < count - front) {
        const QStringView l = letter(count - 1 - back);
        const qsizetype at = edited.size() - (was.size() - letters.charAt[size_t(count - 1 - back)]);
        if (at < frontChars || edited.mid(at, l.size()) != l)
            break;
        ++back;
    }
    const qsizetype backChars = was.size() - letters.charAt[size_t(count - back)];
    QByteArray bytes = original.first(letters.byteAt[size_t(front)]).toByteArray();
    bytes += encodeTyped(edited.mid(frontChars, edited.size() - frontChars - backChars), encoding);
    bytes += original.sliced(letters.byteAt[size_t(count - back)]);
    return bytes;
}

QString editText(QByteArrayView page, const Encoding &encoding)
{
    return isUtf16(encoding) ? codeUnits(page, encoding) : Platform::fromAnsi(page.toByteArray());
}

QByteArray editBytes(QStringView text, const Encoding &encoding)
{
    return isUtf16(encoding) ? unitBytes(text, encoding) : Platform::toAnsi(text.toString());
}

qsizetype editMarkLength(QByteArrayView page, const Encoding &encoding)
{
    if (isUtf16(encoding))
        return 1;   // known by its mark alone
    return encoding.kind() == Encoding::Utf8 && page.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

} // namespace PageEncoding
