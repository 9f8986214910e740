// Any page: extracting meta tags and plain text never crashes or hangs, and inserting meta tags
// into a file only adds text: every byte of the page is still there, in order, whatever its
// encoding.
#include "core/modCommonHtml.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/PageEncoding.h"
#include "platform/TextFile.h"
#include "transport/modDSSockUrl.h"

#include <QTemporaryDir>
#include <cstdlib>

namespace {

// Greedy scan: each byte of small is matched at the first equal byte of big after the previous
// match, so true means all of small's bytes appear in big in order, with gaps allowed; an empty
// small gives true.
bool isSubsequence(const QByteArray &small, const QByteArray &big)
{
    qsizetype at = 0;
    for (char c : small) {
        // For example, small "ac" and big "abc": 'a' is found at 0, the search resumes at 1, 'c'
        // is found at 2, and the result is true.
        at = big.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    // Runs once per process: any dialog raised by the meta-tag code gets an empty answer at once.
    static const bool quietDialogs = [] {
        Platform::setDialogHook([](const Platform::DialogRequest &) { return Platform::DialogAnswer{}; });
        return true;
    }();
    (void)quietDialogs;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString html = Platform::fromAnsi(bytes);

    QString keywords, description, title, text;
    modCommon::retrieveMetaTag(html, keywords, description, title, text);
    (void)modDSSock::htmlToText(html);

    const QString file = dir.path() + QStringLiteral("/page.htm");
    if (!Platform::writeBinaryFileAtomically(file, bytes))
        std::abort();
    (void)modCommon::readHTMLFile(file, modCommon::HeadPart);
    (void)modCommon::readHTMLFile(file, modCommon::BodyPart);
    // The keywords value itself holds meta-tag text, so the check also covers inserted text that
    // looks like markup.
    modCommon::insertMetaTag(file, QStringLiteral("T"), QStringLiteral("k<meta content=\""),
                             QStringLiteral("d"));
    // A file that cannot be read counts as empty bytes, which fails the check unless the page was
    // empty.
    if (!isSubsequence(bytes, Platform::readBinaryFile(file).value_or(QByteArray())))
        std::abort();

    // The page is written again so the replace starts from the original bytes, not from the result
    // of the insert.
    if (!Platform::writeBinaryFileAtomically(file, bytes))
        std::abort();
    modCommon::replaceMetaTag(file, QStringLiteral("T"), QStringLiteral("k"), QStringLiteral("d"));
    const PageEncoding::Encoding encoding = PageEncoding::pageEncoding(bytes);
    // The file must end with a CRLF encoded in the page's own detected encoding.
    if (!Platform::readBinaryFile(file).value_or(QByteArray()).endsWith(PageEncoding::editBytes(u"\r\n", encoding)))
        std::abort();
    return 0;
}
