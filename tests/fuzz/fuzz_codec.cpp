// The codec must map any bytes to text and back unchanged in every code page, and never fail on
// any text. A page's value given back as it was decoded keeps every byte, in any encoding, invalid
// bytes and all.
#include "platform/AnsiCodec.h"
#include "platform/PageEncoding.h"

#include <cstdlib>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Every code page the program's text may be in holds every byte.
    static constexpr int kCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    if (!Platform::setCodePage(kCodePages[size == 0 ? 3 : data[0] % 10]))
        std::abort();
    const QString text = Platform::fromAnsi(bytes);
    if (text.size() != bytes.size() || Platform::toAnsi(text) != bytes)
        std::abort();

    // The same bytes read as UTF-16 give arbitrary text, surrogates included.
    const QString wide(reinterpret_cast<const QChar *>(data), static_cast<qsizetype>(size / 2));
    bool all = false;
    const QByteArray encoded = Platform::toAnsi(wide, &all);
    if (encoded.size() != wide.size())
        std::abort();
    (void)Platform::toAnsiHtml(wide);

    (void)PageEncoding::pageEncoding(bytes, text);
    using PageEncoding::Encoding;
    // A charset of those a page may declare, picked by the input; stateful, multi-byte and ones
    // that do not write ASCII as ASCII among them.
    static constexpr const char16_t *kCharsets[] = {u"windows-1251", u"koi8-r",      u"shift_jis", u"iso-8859-15",
                                                    u"windows-1250", u"euc-jp",      u"gbk",       u"big5",
                                                    u"euc-kr",       u"iso-2022-jp", u"gb18030",   u"utf-16"};
    const Encoding charset = PageEncoding::encodingOfCharset(QStringView(kCharsets[size < 2 ? 0 : data[1] % std::size(kCharsets)]));
    // A leading byte-order mark is the page's, never a value's: decoding drops it.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    for (const Encoding &encoding : {Encoding(Encoding::CodePage), Encoding(Encoding::Windows1252), Encoding(Encoding::Utf8),
                                     Encoding(Encoding::Utf16LE), Encoding(Encoding::Utf16BE), Encoding(Encoding::Other), charset}) {
        const QString letters = PageEncoding::decode(bytes, encoding);
        if (!marked && PageEncoding::encodeEdited(bytes, letters, encoding) != bytes)
            std::abort();
        (void)PageEncoding::encodeEdited(bytes, wide, encoding);
        const QByteArray even = bytes.first(bytes.size() & ~qsizetype(1));
        if (PageEncoding::editBytes(PageEncoding::editText(even, encoding), encoding) != even)
            std::abort();
    }
    return 0;
}
