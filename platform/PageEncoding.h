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

enum class Encoding {
    CodePage,   // the program's 8-bit code page (Windows-1252)
    Utf8,
    Utf16LE,    // known by its byte-order mark only
    Utf16BE,
    Other,      // another declared encoding: read byte for byte, typed letters as "&#N;"
};

// The charset of a reply header's (last) Content-Type line; empty when it names none.
QString headerCharset(QStringView header);

// The charset of the first meta tag of the page's head that declares one, in either form
// (<meta charset=...> or the http-equiv Content-Type one); empty when none does.
QString declaredCharset(QByteArrayView page);

// The encoding a charset name stands for; an empty name is the code page.
Encoding encodingOfCharset(QStringView charset);

// The page's encoding, in order: a byte-order mark (UTF-16 on a page of an even length); the charset of the fetched page's
// reply header; the page's own declaration; bytes that are valid UTF-8 and hold a multi-byte
// sequence; else the code page.
Encoding pageEncoding(QByteArrayView page, QStringView replyHeader = {});

// The letters of the bytes. UTF-8 and UTF-16 drop a leading byte-order mark; each byte of an
// invalid UTF-8 sequence becomes U+FFFD, as does an odd last byte of UTF-16. The other encodings
// read one character per byte.
QString decode(QByteArrayView bytes, Encoding encoding);

// The page's letters in the encoding pageEncoding decides.
QString decodePage(QByteArrayView page, QStringView replyHeader = {});

// A fetched page as the page fetch hands it over (one character per byte), decoded.
QString decodeFetchedPage(const QString &pageChars, QStringView replyHeader);

// Text the user gave, as bytes of the page: UTF-8 or UTF-16; the code page with "&#N;" for a
// character it lacks; another encoding with "&#N;" for every character beyond ASCII.
QByteArray encodeTyped(QStringView text, Encoding encoding);

// The bytes for `edited` where the page held `original`: the letters the two share at the start
// and at the end keep their original bytes, only the rest is encoded, so an unchanged value comes
// back byte for byte, invalid bytes and all.
QByteArray encodeEdited(QByteArrayView original, QStringView edited, Encoding encoding);

// The page as the editors search and change it, and back: an 8-bit or UTF-8 page as its bytes one
// character each, a UTF-16 page as its code units (byte-order mark included), so that markup is
// found by its ASCII letters and whatever is not changed goes back byte for byte.
QString editText(QByteArrayView page, Encoding encoding);
QByteArray editBytes(QStringView text, Encoding encoding);

} // namespace PageEncoding
