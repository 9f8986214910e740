#pragma once
// Text of files and of the network is bytes of the user's single-byte code page (Windows-1252
// unless another is set): one byte is one character. This codec maps every byte to exactly one
// character and back, so any file (UTF-8 ones included) read and written back through it is
// byte-identical.
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Platform {

// The code pages the program's text may be in: the single-byte Windows code pages 874 and
// 1250-1258.
bool isCodePage(int codePage);

// The code page of the program's text, set once at start-up (1252 until set). A number that is
// not one of the code pages above is ignored and false returned.
bool setCodePage(int codePage);
int codePage();

// The code page Windows takes for a locale name such as "ru_RU.UTF-8" or "sr_RS@latin": its
// language and, where that decides, its region or script; 1252 for every other language, "C",
// "POSIX" and an empty name.
int codePageForLocale(const QString &name);

// Bytes to text: every byte becomes one character.
QString fromAnsi(const QByteArray &bytes);
// The character of each of the 256 bytes in the code page set now, indexed by the byte: for a
// reader that decodes into text of its own. Valid until the process ends.
const char16_t *ansiCharacters();

// Text to bytes: one byte per character. A character without a byte becomes "?"; when
// `allEncoded` is given it tells whether every character had a byte.
QByteArray toAnsi(const QString &text, bool *allEncoded = nullptr);

// Whether the character has a byte in the code page; `byte` receives it.
bool ansiByteOf(QChar ch, unsigned char *byte = nullptr);

// The characters of `text` that have no byte in the code page, each once, in the order they first
// come (a character beyond U+FFFF with both halves); empty when a file in that code page can hold
// the text as it is.
QString charsWithoutAnsiByte(const QString &text);

// The one rule for user text bound for an 8-bit file or request: the box text that names the
// field and the characters the holder ("The profile file", "The request") can not hold, or
// nothing when it holds them all. Callers refuse the text with this box; nothing is stored as "?".
std::optional<QString> unheldProblem(const QString &holder, const QString &field, const QString &text);
// The same for a secret (a password): the box names the field but none of its characters.
std::optional<QString> unheldSecretProblem(const QString &holder, const QString &field, const QString &text);

// Text to bytes for HTML we write: a character without a byte becomes "&#N;".
QByteArray toAnsiHtml(const QString &text);

// The same mappings in a code page named by number, whatever the program's own is (a web page
// that declares windows-1252 is read in it on every machine). `codePage` must satisfy isCodePage.
QString fromCodePage(QByteArrayView bytes, int codePage);
QByteArray toCodePage(QStringView text, int codePage, bool *allEncoded = nullptr);
QByteArray toCodePageHtml(QStringView text, int codePage);

} // namespace Platform
