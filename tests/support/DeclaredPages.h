// Pages of older sites and other languages in the encodings they declare, with the letters a
// browser shows of their word.
#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

struct DeclaredPage {
    const char *charset;
    QByteArray word;   // in that charset
    QString letters;
};

inline const DeclaredPage kDeclaredPages[] = {
    {"windows-1251", "\xCC\xEE\xF1\xEA\xE2\xE0", QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430")},
    {"KOI8-R", "\xED\xCF\xD3\xCB\xD7\xC1", QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430")},
    {"Shift_JIS", "\x93\x8C\x8B\x9E", QStringLiteral("\u6771\u4EAC")},
    {"ISO-8859-15", "Prix 5 \xA4", QStringLiteral("Prix 5 \u20AC")},
    {"windows-1250", "\xA3\xF3" "d\x9F", QStringLiteral("\u0141\u00F3d\u017A")},
};

// A page that declares its charset in the head tag given, with the word as its title, its keywords
// and three times in its body.
inline QByteArray declaredPage(const DeclaredPage &page, const QByteArray &headTag = "<head>")
{
    return "<html>" + headTag + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + page.charset
           + "\"><title>" + page.word + "</title><meta name=\"keywords\" content=\"" + page.word + "\"></head><body>"
           + page.word + ", " + page.word + ", " + page.word + "</body></html>";
}

} // namespace TestSupport
