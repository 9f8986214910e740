#pragma once
// Text of files and of the network is Windows-1252 bytes: one byte is one character. This codec
// maps every byte to exactly one character and back, so any file (UTF-8 ones included) read and
// written back through it is byte-identical.
#include <optional>

#include <QByteArray>
#include <QString>

namespace Platform {

// Bytes to text: every byte becomes one character.
QString fromAnsi(const QByteArray &bytes);

// Text to bytes: one byte per character. A character without a byte becomes "?"; when
// `allEncoded` is given it tells whether every character had a byte.
QByteArray toAnsi(const QString &text, bool *allEncoded = nullptr);

// Whether the character has a Windows-1252 byte; `byte` receives it.
bool ansiByteOf(QChar ch, unsigned char *byte = nullptr);

// The characters of `text` that have no Windows-1252 byte, each once, in the order they first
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

} // namespace Platform
