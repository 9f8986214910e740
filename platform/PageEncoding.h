#pragma once
// Web pages are the exception to the program's 8-bit text: a page is read in the encoding it
// declares, and what is written into it goes in that encoding, beside its own bytes unchanged.
//
// The editors work on a page's bytes as one character per byte (Platform::fromAnsi), so every
// byte nobody edited goes back as it came; only the edited text is encoded (encodeTyped,
// encodeEdited) before it is put among them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace PageEncoding {

enum class Encoding {
    CodePage,   // the program's 8-bit code page (Windows-1252)
    Utf8,
    Other,      // another declared encoding: read byte for byte, typed letters as "&#N;"
};

// The charset of a reply header's (last) Content-Type line; empty when it names none.
QString headerCharset(QStringView header);

// The charset of the first meta tag of the page's head that declares one, in either form
// (<meta charset=...> or the http-equiv Content-Type one); empty when none does.
QString declaredCharset(QByteArrayView page);

// The encoding a charset name stands for; an empty name is the code page.
Encoding encodingOfCharset(QStringView charset);

// The page's encoding, in order: a UTF-8 byte-order mark; the charset of the fetched page's
// reply header; the page's own declaration; bytes that are valid UTF-8 and hold a multi-byte
// sequence; else the code page.
Encoding pageEncoding(QByteArrayView page, QStringView replyHeader = {});

// The letters of the bytes. UTF-8 drops a leading byte-order mark; each byte of an invalid
// sequence becomes U+FFFD. The other encodings read one character per byte.
QString decode(QByteArrayView bytes, Encoding encoding);

// The page's letters in the encoding pageEncoding decides.
QString decodePage(QByteArrayView page, QStringView replyHeader = {});

// A fetched page as the page fetch hands it over (one character per byte), decoded.
QString decodeFetchedPage(const QString &pageChars, QStringView replyHeader);

// Text the user gave, as bytes of the page: UTF-8; the code page with "&#N;" for a character it
// lacks; another encoding with "&#N;" for every character beyond ASCII.
QByteArray encodeTyped(QStringView text, Encoding encoding);

// The bytes for `edited` where the page held `original`: the letters the two share at the start
// and at the end keep their original bytes, only the rest is encoded, so an unchanged value comes
// back byte for byte, invalid bytes and all.
QByteArray encodeEdited(QByteArrayView original, QStringView edited, Encoding encoding);

} // namespace PageEncoding
