#include "platform/PageEncoding.h"

#include "platform/AnsiCodec.h"

#include <QList>

#include <vector>

namespace PageEncoding {
namespace {

const QByteArrayView kUtf8Bom("\xEF\xBB\xBF");
const QByteArrayView kUtf16LEBom("\xFF\xFE");
const QByteArrayView kUtf16BEBom("\xFE\xFF");

bool isUtf16(Encoding encoding)
{
    return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
}

// UTF-16 code units as they stand, a lone surrogate too; an odd last byte is a U+FFFD.
QString codeUnits(QByteArrayView bytes, Encoding encoding)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const bool big = encoding == Encoding::Utf16BE;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out[i / 2] = QChar(char16_t(big ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i])));
    if (bytes.size() % 2)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

QByteArray unitBytes(QStringView text, Encoding encoding)
{
    const bool big = encoding == Encoding::Utf16BE;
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
Letters evenLetters(QByteArrayView bytes, Encoding encoding)
{
    const int width = isUtf16(encoding) ? 2 : 1;
    Letters letters{isUtf16(encoding) ? codeUnits(bytes, encoding) : Platform::fromAnsi(bytes.toByteArray()), {}, {}};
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

// Every character beyond ASCII as "&#N;", a surrogate pair as one.
QByteArray asciiWithReferences(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (code < 0x80) {
            bytes.append(char(code));
            continue;
        }
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        bytes.append("&#" + QByteArray::number(quint32(code)) + ';');
    }
    return bytes;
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
    qsizetype headEnd = indexOfNoCase(page, "</head>");
    const qsizetype body = indexOfNoCase(page.first(headEnd < 0 ? page.size() : headEnd), "<body");
    if (body >= 0)
        headEnd = body;
    const QByteArrayView head = page.first(headEnd < 0 ? page.size() : headEnd);
    for (qsizetype meta = indexOfNoCase(head, "<meta"); meta >= 0; meta = indexOfNoCase(head, "<meta", meta + 5)) {
        const qsizetype close = head.indexOf('>', meta);
        const QByteArrayView value = charsetValue(head.sliced(meta, (close < 0 ? head.size() : close) - meta));
        if (!value.isEmpty())
            return Platform::fromAnsi(value.toByteArray());
    }
    return QString();
}

Encoding encodingOfCharset(QStringView charset)
{
    const QString name = charset.trimmed().toString().toLower();
    if (name == u"utf-8" || name == u"utf8")
        return Encoding::Utf8;
    if (name.isEmpty() || name == u"windows-1252" || name == u"iso-8859-1" || name == u"us-ascii")
        return Encoding::CodePage;
    return Encoding::Other;
}

Encoding pageEncoding(QByteArrayView page, QStringView replyHeader)
{
    if (page.startsWith(kUtf8Bom))
        return Encoding::Utf8;
    if (page.size() % 2 == 0 && page.startsWith(kUtf16LEBom))
        return Encoding::Utf16LE;
    if (page.size() % 2 == 0 && page.startsWith(kUtf16BEBom))
        return Encoding::Utf16BE;
    if (const QString charset = headerCharset(replyHeader); !charset.isEmpty())
        return encodingOfCharset(charset);
    if (const QString charset = declaredCharset(page); !charset.isEmpty())
        return encodingOfCharset(charset);
    return isMultiByteUtf8(page) ? Encoding::Utf8 : Encoding::CodePage;
}

QString decode(QByteArrayView bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return decodeUtf8(bytes);
    if (isUtf16(encoding))
        return codeUnits(bytes, encoding).remove(0, bytes.startsWith(encoding == Encoding::Utf16LE ? kUtf16LEBom : kUtf16BEBom));
    return Platform::fromAnsi(bytes.toByteArray());
}

QString decodePage(QByteArrayView page, QStringView replyHeader)
{
    return decode(page, pageEncoding(page, replyHeader));
}

QString decodeFetchedPage(const QString &pageChars, QStringView replyHeader)
{
    return decodePage(Platform::toAnsi(pageChars), replyHeader);
}

QByteArray encodeTyped(QStringView text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return unitBytes(text, encoding);
    case Encoding::CodePage:
        return Platform::toAnsiHtml(text.toString());
    case Encoding::Other:
        break;
    }
    return asciiWithReferences(text);
}

QByteArray encodeEdited(QByteArrayView original, QStringView edited, Encoding encoding)
{
    const Letters letters = encoding == Encoding::Utf8 ? utf8Letters(original) : evenLetters(original, encoding);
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

QString editText(QByteArrayView page, Encoding encoding)
{
    return isUtf16(encoding) ? codeUnits(page, encoding) : Platform::fromAnsi(page.toByteArray());
}

QByteArray editBytes(QStringView text, Encoding encoding)
{
    return isUtf16(encoding) ? unitBytes(text, encoding) : Platform::toAnsi(text.toString());
}

} // namespace PageEncoding
