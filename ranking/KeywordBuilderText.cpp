/*
 * Extracts what the keyword builder needs from text: the site addresses on an engine's result page
 * and the meta keywords of a site's page, plus the bytes and messages it saves or shows. getURL
 * narrows the page to the engine's result block and steps from one anchor opener to the next
 * "</a>". It skips the engine's own links, passes each other anchor to GetURLName, and stops at
 * NumOfURLs. getKeywords rebuilds the meta keyword list under a size bound, and savedList picks
 * the encoding the list is saved in.
 */
#include "ranking/KeywordBuilderText.h"

#include "core/modCommonHtml.h"
#include "platform/AnsiCodec.h"
#include "ranking/RankingSearch.h"
#include "transport/HttpReplyReader.h"

namespace KeywordBuilderText {

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");
const QString kAnchorEnd = QStringLiteral("</a>");

// The text up to its first blank, quote, "<" or ">".
QStringView addressPart(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace() || QStringView(u"\"'<>").contains(text[i]))
            return text.first(i);
    }
    return text;
}

} // namespace

QString GetURLName(QStringView anchor, const QString &engineURL)
{
    // An https address stays whole, to be refused as one.
    const qsizetype http = anchor.indexOf(kHttp);
    const qsizetype https = anchor.indexOf(kHttps);
    if (http >= 0 || https >= 0)
        return addressPart(anchor.sliced(https >= 0 && (http < 0 || https < http) ? https : http)).toString();
    // Only a lowercase "href=" with no blank before the "=" is found.
    const qsizetype href = anchor.indexOf(u"href=");
    if (href < 0)
        return QString();
    QStringView target = anchor.sliced(href + 5);
    if (target.startsWith(u'"') || target.startsWith(u'\''))
        target = target.sliced(1);
    return joinedToEngine(engineURL, addressPart(target));
}

QStringList getURL(const KeywordBuilderEngine &builder, QStringView page)
{
    const RankingEngine &engine = builder.engine;
    QStringList addresses;
    if (RankingSearch::contains(page, engine.NoFoundString))
        return addresses;
    const QStringView block = resultBlock(engine, page, Qt::CaseSensitive);
    const QString opener = anchorOpener(engine, block, Qt::CaseSensitive);
    for (qsizetype at = RankingSearch::find(block, opener, Qt::CaseSensitive); at >= 0 && addresses.size() < builder.NumOfURLs;) {
        // An anchor with no "</a>" after it ends the scan.
        const qsizetype end = block.indexOf(kAnchorEnd, at);
        if (end < 0)
            break;
        // The slice runs from the opener through the closing "</a>".
        const QStringView anchor = block.sliced(at, end + kAnchorEnd.size() - at);
        if (!isEngineLink(engine, anchor, Qt::CaseSensitive))
            addresses.append(GetURLName(anchor, engine.EngineURL));
        // The next anchor may start inside this one's "</a>" only after its "<".
        at = RankingSearch::find(block, opener, Qt::CaseSensitive, end + 1);
    }
    return addresses;
}

QString getKeywords(const QString &page, bool onePerLine)
{
    QString keywords, description, title, text;
    modCommon::retrieveMetaTag(page, keywords, description, title, text);
    const QString separator = onePerLine ? QStringLiteral("\r\n") : QStringLiteral(",");
    QString kept;
    for (const QString &element : keywords.split(u',')) {
        const QString keyword = element.trimmed();
        if (keyword.isEmpty())
            continue;
        // With kept "a,b" (3 characters) and keyword "cd" joined by ",", added is 3 and the list
        // grows to 6.
        const qsizetype added = (kept.isEmpty() ? 0 : separator.size()) + keyword.size();
        if (kept.size() + added > kMaxSiteKeywordChars) {
            // Only a first keyword that is over the bound is cut to fit; any later overflow just
            // ends the list.
            if (kept.isEmpty())
                kept = keyword.left(kMaxSiteKeywordChars);
            break;
        }
        if (!kept.isEmpty())
            kept += separator;
        kept += keyword;
    }
    return kept;
}

QString noPageReason(int statusCode)
{
    // A redirect status as the final status is reported as the redirect limit.
    if (HttpReplyReader::isRedirect(statusCode))
        return QStringLiteral("too many redirects");
    switch (statusCode) {
    // 0 means no HTTP status came back at all.
    case 0:
        return QStringLiteral("no connection");
    case 401:
    case 407:
        return QStringLiteral("login refused");
    default:
        return QString::number(statusCode);
    }
}

QByteArray savedList(const QString &list)
{
    bool held = false;
    const QByteArray ansi = Platform::toAnsi(list, &held);
    // toAnsi reports whether every character had a byte; if any did not, the UTF-8 text is
    // prefixed with the byte-order mark EF BB BF.
    return held ? ansi : QByteArray("\xEF\xBB\xBF") + list.toUtf8();
}

} // namespace KeywordBuilderText
