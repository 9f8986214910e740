/*
 * Builds the HTTP request text for one engine submission, reads the reply one line at a time into
 * the socket's record, and turns the finished reply into a result status and its report text.
 * buildRequest picks the target (the action, with the data appended for GET), the host and port
 * (the proxy's or the action's), and flags for hosts that are never connected to. readReplyLine
 * feeds each line to record.reply and keeps capped copies of the header and body. Once
 * readReplyLine returns true or the server closes, statusOnClose judges the record. Its checks run
 * in order: a reply that is not whole, then an https redirect, then the status code.
 */
#include "submission/SubmitHttp.h"

#include <tuple>

#include <QStringList>

#include "platform/Numbers.h"
#include "transport/HttpReply.h"
#include "transport/HttpRequest.h"
#include "transport/modDSSockUrl.h"

using namespace Qt::StringLiterals;

namespace SubmitHttp {

namespace {

// The status of a reply whose status line carries no readable code.
constexpr int kUnreadableCode = 600;

QString afterScheme(const QString &url)
{
    const qsizetype slashes = url.indexOf(u"//"_s);
    return slashes < 0 ? url : url.mid(slashes + 2);
}

// "?" starts the query unless the action has one already; then the data joins it with "&".
QString withQuery(const QString &action, const QString &data)
{
    // Examples with data "x=1": "a/b" gives "a/b?x=1", "a/b?" and "a/b?p=2&" take the data as is,
    // and "a/b?p=2" gives "a/b?p=2&x=1".
    if (!action.contains(u'?'))
        return action % u'?' % data;
    if (action.endsWith(u'?') || action.endsWith(u'&'))
        return action + data;
    return action % u'&' % data;
}

// The path and query after the host, without the leading "/".
QString pathOfAction(const QString &action)
{
    const QString rest = afterScheme(action);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == u'/')
            return rest.mid(i + 1);
        if (rest.at(i) == u'?')
            return rest.mid(i);
    }
    return QString();
}

// Whether the reply moved the action to an https address.
bool movedToHttps(const modDSSock::SubmitSocket &record)
{
    return record.reply.redirects()
           && modDSSock::isHttpsAddress(modDSSock::resolveLocation(record.Action, record.reply.location()));
}

// Once the text reaches kMaxKeptText, later lines are dropped whole; the line that crosses the cap
// is cut so the text ends exactly at the cap.
void appendCapped(QString &text, const QString &line)
{
    if (text.size() < kMaxKeptText)
        text += QStringView(line).left(kMaxKeptText - text.size());
}

// The protocol is the text before the first space. A status the reader cannot read becomes
// kUnreadableCode. That value lies outside 400–599 and is not below 400, so statusOnClose reports
// it as kUnreadableStatus.
void readStatusLine(modDSSock::SubmitSocket &record, const QString &line)
{
    const qsizetype space = line.indexOf(u' ');
    if (space >= 0)
        record.protocol = line.left(space).trimmed();
    record.httpStatus = record.reply.status().value_or(kUnreadableCode);
}

} // namespace

void actionHostAndPort(const QString &action, QString &host, int &port)
{
    host = modDSSock::getHostName(action);
    // A query or fragment that stays in the host text would otherwise be read as part of the port.
    for (QChar end : {u'?', u'#'}) {
        const qsizetype at = host.indexOf(end);
        if (at >= 0)
            host.truncate(at);
    }
    std::tie(host, port) = HttpReply::splitHostPort(host);
}

Request buildRequest(const QString &method, const QString &action, const QString &submitData,
                     const SubmitSettings &settings)
{
    Request request;
    const QString verb = method.toUpper();
    // A server answers a lower-case method with 400; other methods go out as written.
    const QString sentMethod = verb == u"GET"_s || verb == u"POST"_s ? verb : method;
    const QString target = verb == u"GET"_s ? withQuery(action, submitData) : action;
    // Only AccessType 2 with a non-empty proxy name uses the proxy. The request then goes to the
    // proxy's host and port, and originPath stays empty.
    request.viaProxy = settings.AccessType == 2 && !settings.Proxy.isEmpty();

    QString originPath;
    if (request.viaProxy) {
        request.host = settings.Proxy;
        request.port = settings.Port;
    } else {
        actionHostAndPort(target, request.host, request.port);
        originPath = pathOfAction(target);
    }
    // A host such as "localhost" has no "." and is flagged; Execute never connects to it.
    request.invalidHost = !request.host.contains(u'.');
    // Tested on the action itself, not on the GET target with its appended query.
    request.httpsAddress = modDSSock::isHttpsAddress(action);
    const std::optional<QString> body = verb == u"POST"_s ? std::optional<QString>(submitData) : std::nullopt;
    // The Host value is always "host:port", for example "example.com:80". A POST carries the
    // submit data as its body; GET and any other method send none.
    request.text = modDSSock::submissionRequest(sentMethod, target, originPath,
                                                request.host % u':' % QString::number(request.port), body,
                                                {settings.AccessType, settings.Proxy, settings.Port,
                                                 settings.Authentication, settings.HTTPLogin, QString()})
                       .text();
    return request;
}

// Returns true once the reader leaves its Reading state, so the caller can judge the reply without
// waiting for the server to close.
bool readReplyLine(modDSSock::SubmitSocket &record, const QString &line)
{
    HttpReplyReader &reply = record.reply;
    if (reply.readingHeader()) {
        appendCapped(record.Header, line);
        // Read before headerLine consumes the line: a header with no bytes yet means this line is
        // the status line.
        const bool statusLine = reply.headerBytes() == 0;
        reply.headerLine(line);
        if (statusLine && !reply.failed())
            readStatusLine(record, line);
    } else {
        // Only the part of the line that the reader counts as body is kept, so bytes past the
        // reply's length never reach record.Body.
        appendCapped(record.Body, line.left(reply.bodyBytes(line.size())));
    }
    return reply.state() != HttpReplyReader::State::Reading;
}

int statusOnClose(const modDSSock::SubmitSocket &record)
{
    // A reply that is not whole has not shown that the submission was taken.
    if (!HttpReplyReader::isWhole(record.reply.atClose()))
        return kFailed;
    // A redirect is judged before its code: a 301 to an https page is reported as kHttpsAddress,
    // although 301 is below 400.
    if (movedToHttps(record))
        return kHttpsAddress;
    const int code = record.httpStatus;
    // Examples: 404 gives kFailed, 503 gives kServerFailure, 200 or 302 to plain http gives
    // kSuccess, and the unreadable 600 gives kUnreadableStatus.
    if (code >= 400 && code <= 499)
        return kFailed;
    if (code >= 500 && code <= 599)
        return kServerFailure;
    if (code < 400)
        return kSuccess;
    return kUnreadableStatus;
}

QString statusText(int status)
{
    // The numeric cases are the Status values; kHttpsAddress adds the reason text that modDSSock
    // gives.
    switch (status) {
    case 2: return u"Success"_s;
    case 3: return u"Failed"_s;
    case 4: return u"Submission Timeout"_s;
    case 5: return u"Cancelled"_s;
    case 6: return u"Close"_s;
    case 7: return u"Exception Error"_s;
    case 8: return u"Script Error"_s;
    case 9: return u"Invalid Host"_s;
    case 10: return u"Server Error"_s;
    case 11: return u"Connection Timeout"_s;
    case 12: return u"File Not Found"_s;
    case 14: return u"Server Error"_s;
    case kNotSent: return u"Not Sent"_s;
    case kHttpsAddress: return u"Failed: "_s + modDSSock::httpsReason();
    default: return u"Unknown Error"_s;
    }
}

// A time-out below 1 second counts as 1, and one above 60 gets a flat 65000 ms. For 30 seconds the
// result is 30000 + 3 = 30003 ms.
int timeOutInterval(int seconds)
{
    const int t = seconds < 1 ? 1 : seconds;
    if (t > 60)
        return 65000;
    return 1000 * t + int(Platform::roundHalfEven(t / 10.0));
}

} // namespace SubmitHttp
