#pragma once
// Web pages are the exception to the program's 8-bit text: a page is read in the encoding it
// declares, and what is written into it goes in that encoding, beside its own bytes unchanged.
//
// The editors work on a page as editText gives it, so every byte nobody edited goes back as it
// came; only the edited text is encoded (encodeTyped, encodeEdited) before it is put among them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace PageEncoding {

// How a page's bytes are read: a kind, and for a declared charset its name as Qt's converters
// know it. A kind stands for its encoding where a value is wanted (Encoding::Utf8).
class Encoding {
public:
    enum Kind : quint8 {
        CodePage,      // undeclared 8-bit text: the user's code page
        Windows1252,   // declared windows-1252, iso-8859-1 or us-ascii: Windows-1252 on every machine
        Utf8,
        Utf16LE,       // known by its byte-order mark only
        Utf16BE,
        Charset,       // another declared charset, read through Qt's converter of that name
        Other,         // a charset Qt does not know, or whose letters do not give the page's bytes back:
                       // read byte for byte, typed letters beyond ASCII as "&#N;"
    };
    Encoding(Kind kind = CodePage) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    // The converter's name of a Charset; empty for the other kinds.
    const QByteArray &name() const { return m_name; }
    friend bool operator==(const Encoding &a, const Encoding &b) = default;

private:
    friend Encoding encodingOfCharset(QStringView charset);
    Encoding(Kind kind, const QByteArray &name) : m_kind(kind), m_name(name) {}

    Kind m_kind;
    QByteArray m_name;
};

// The charset of a reply header's (last) Content-Type line; empty when it names none.
QString headerCharset(QStringView header);

// The charset of the first meta tag of the page's head that declares one outside comments, in
// either form (<meta charset=...> or the http-equiv Content-Type one); empty when none does.
QString declaredCharset(QByteArrayView page);

// The encoding a charset name stands for: an empty name the code page; a name Qt's converters
// know, and that writes ASCII as ASCII, a Charset; a name they do not know, Other.
Encoding encodingOfCharset(QStringView charset);

// The page's encoding, in order: a byte-order mark (UTF-16 on a page of an even length); the charset of the fetched page's
// reply header; the page's own declaration; bytes that are valid UTF-8 and hold a multi-byte
// sequence; else the code page. A declared Charset whose letters, each encoded alone, do not give
// the page's bytes back exactly (a stateful encoding, bytes it has no letter for) is Other.
Encoding pageEncoding(QByteArrayView page, QStringView replyHeader = {});

// The letters of the bytes. UTF-8 and UTF-16 drop a leading byte-order mark; each byte of an
// invalid UTF-8 sequence becomes U+FFFD, as does an odd last byte of UTF-16. A Charset reads its
// letters where they give the bytes back exactly, else one character per byte as the other
// encodings do.
QString decode(QByteArrayView bytes, const Encoding &encoding);

// The page's letters in the encoding pageEncoding decides.
QString decodePage(QByteArrayView page, QStringView replyHeader = {});

// A fetched page as the page fetch hands it over (one character per byte), decoded.
QString decodeFetchedPage(const QString &pageChars, QStringView replyHeader);

// Text the user gave, as bytes of the page: UTF-8 or UTF-16; a code page or a Charset with "&#N;"
// for a character it lacks; another encoding with "&#N;" for every character beyond ASCII.
QByteArray encodeTyped(QStringView text, const Encoding &encoding);

// The bytes for `edited` where the page held `original`: the letters the two share at the start
// and at the end keep their original bytes, only the rest is encoded, so an unchanged value comes
// back byte for byte, invalid bytes and all.
QByteArray encodeEdited(QByteArrayView original, QStringView edited, const Encoding &encoding);

// The page as the editors search and change it, and back: an 8-bit, UTF-8 or Charset page as its
// bytes one character each (a Charset's letters never use the bytes of markup: < > " ' = or a
// blank), a UTF-16 page as its code units (byte-order mark included), so that markup is
// found by its ASCII letters and whatever is not changed goes back byte for byte.
QString editText(QByteArrayView page, const Encoding &encoding);
QByteArray editBytes(QStringView text, const Encoding &encoding);

// How many characters of editText the page's byte-order mark takes; 0 when it has none. What
// goes in front of a page goes after them.
qsizetype editMarkLength(QByteArrayView page, const Encoding &encoding);

} // namespace PageEncoding
