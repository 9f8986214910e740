/*
 * Runs one HTTP/1.0 GET at a time over a DsSocket and reports it through signals. get() and
 * connectToProxy() check the URL and open a connection. onConnect() sends a waiting request, and
 * onBytes() splits the header into lines before counting body bytes through HttpReplyReader. A
 * whole reply goes to the response file before Done; every failure goes through fail(). m_phase
 * decides which socket and timer events still count. m_request numbers each request, so work that
 * a signal handler replaced or cancelled meanwhile is dropped.
 */
#include "transport/HttpClient.h"

#include <QStringList>

#include "platform/AnsiCodec.h"
#include "platform/TextFile.h"
#include "transport/HttpReply.h"
#include "transport/HttpRequest.h"
#include "transport/frmHTTP.h"
#include "platform/modBase64Encode.h"
#include "transport/modDSSockUrl.h"

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

bool hasControlCharacter(const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return true;
    }
    return false;
}

} // namespace

// With line mode off and byte receive on, the socket hands onBytes() raw chunks. The single-shot
// timers arm one expiry per start(). m_index goes out with every signal so an owner can tell its
// clients apart.
HttpClient::HttpClient(QObject *parent, int index) : QObject(parent), m_index(index), m_socket(this, index)
{
    m_socket.setLineMode(false);
    m_socket.setByteReceive(true);
    m_deadline.setSingleShot(true);
    m_replyDeadline.setSingleShot(true);
    // A coarse timer may fire up to 5% early: a deadline never ends a reply before its time.
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_replyDeadline.setTimerType(Qt::PreciseTimer);
    connect(&m_socket, &DsSocket::Connect, this, &HttpClient::onConnect);
    connect(&m_socket, &DsSocket::ReceiveBytes, this, [this](int, const QByteArray &bytes) { onBytes(bytes); });
    connect(&m_socket, &DsSocket::Close, this, &HttpClient::onClose);
    connect(&m_socket, &DsSocket::Exception, this,
            [this](int, int, const QString &description) { onException(description); });
    connect(&m_deadline, &QTimer::timeout, this, &HttpClient::onDeadline);
    connect(&m_replyDeadline, &QTimer::timeout, this, &HttpClient::onReplyDeadline);
}

// The target host argument is ignored. In proxy mode the proxy is opened without looking at the
// URL. m_getPending stays false, so nothing is sent until get() reuses this connection.
void HttpClient::connectToProxy(const QString &)
{
    startRequest();
    if (m_proxyMode == kProxyThrough) {
        openConnection({m_proxyHost, m_proxyPort});
        return;
    }
    const std::optional<Target> target = parsedUrl();
    if (!target) {
        closeConnection();
        // Queued rather than raised here, so Error and Done never come from inside this call.
        failLater(kResultUrlRefused, urlRefusal());
        return;
    }
    openConnection(target->server);
}

void HttpClient::get()
{
    // Taken before anything changes: only a connection that is opening or standing with no request
    // on it can carry this GET. One in Reading already carries a request. Example:
    // connectToProxy() to the proxy, then get() in proxy mode yields the same endpoint, so no new
    // connection is opened.
    const bool reusable = m_phase == Phase::Connecting || m_phase == Phase::Standing;
    startRequest();
    const std::optional<Target> target = parsedUrl();
    if (!target) {
        closeConnection();
        failLater(kResultUrlRefused, urlRefusal());
        return;
    }
    m_target = *target;
    const Endpoint endpoint = endpointFor(m_target);
    // openConnection() has already queued the failure when it returns false.
    if (!(reusable && endpoint == m_endpoint) && !openConnection(endpoint))
        return;
    // While still Connecting, the flag makes onConnect() send the request once the connection
    // stands.
    if (m_phase == Phase::Standing)
        sendRequest();
    else
        m_getPending = true;
}

// Bumping the request number drops any queued failLater() for the old request, and
// closeConnection() stops both timers. So nothing follows a cancel.
void HttpClient::cancel()
{
    startRequest();
    closeConnection();
}

// A fresh reader, capped at frmHTTP::kMaxPageChars, forgets the previous reply's header, length
// and byte counts.
void HttpClient::startRequest()
{
    ++m_request;
    m_getPending = false;
    m_reply = HttpReplyReader(frmHTTP::kMaxPageChars);
    m_headerRest.clear();
    m_statusLine.clear();
    m_headers.clear();
    m_body.clear();
}

std::optional<HttpClient::Target> HttpClient::parsedUrl() const
{
    const QString scheme = u"http://"_s;
    if (!m_url.startsWith(scheme, Qt::CaseInsensitive) || hasControlCharacter(m_url))
        return std::nullopt;
    const QString rest = m_url.mid(scheme.size());
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != u'/' && rest.at(end) != u'?')
        ++end;
    Target target;
    target.hostPort = rest.left(end);
    target.server = HttpReply::splitHostPort(target.hostPort);
    target.path = rest.mid(end);
    if (!target.path.startsWith(u'/'))
        target.path.prepend(u'/');
    if (target.server.first.trimmed().isEmpty())
        return std::nullopt;
    return target;
}

QString HttpClient::urlRefusal() const
{
    return modDSSock::isHttpsAddress(m_url) ? modDSSock::httpsRefusal(m_url) : u"URL refused"_s;
}

HttpClient::Endpoint HttpClient::endpointFor(const Target &target) const
{
    return m_proxyMode == kProxyThrough ? Endpoint{m_proxyHost, m_proxyPort} : target.server;
}

// Closing first drops any earlier connection and its timers. A nonzero result from the connect
// action means the host or port was refused. The failure is then queued and m_endpoint is left
// unchanged.
bool HttpClient::openConnection(const Endpoint &endpoint)
{
    closeConnection();
    m_socket.setRemoteHost(endpoint.first);
    m_socket.setRemotePort(endpoint.second);
    if (m_socket.setAction(DsSocket::kActionConnect) != 0) {
        failLater(kResultConnectFailed, u"Connection failed: invalid host or port"_s);
        return false;
    }
    m_endpoint = endpoint;
    m_phase = Phase::Connecting;
    restartDeadline();
    return true;
}

// The phase becomes Reading before the send, because onBytes() drops anything that arrives outside
// Reading. Whole-reply time example: timeout 30 gives 300000 ms; timeout 0 counts as 1, giving
// 10000 ms.
void HttpClient::sendRequest()
{
    m_phase = Phase::Reading;
    restartDeadline();
    // A server that keeps sending, however slowly, still gets no more than the whole reply's time.
    m_replyDeadline.start(10 * qMax(1, m_timeout) * 1000);
    if (m_socket.send(requestBytes()) != 0)
        failLater(kResultConnectFailed, u"Connection failed: the request could not be sent"_s);
}

// The URL's own bytes, never re-encoded: the proxy gets it whole, a server its path and query.
QByteArray HttpClient::requestBytes() const
{
    // In proxy mode a non-empty user goes out as Base64 of "user:password". The request text is
    // turned into bytes by toAnsi().
    modDSSock::RequestSettings settings;
    if (m_proxyMode == kProxyThrough) {
        settings.accessType = 2;
        settings.proxy = m_proxyHost;
        settings.port = m_proxyPort;
        if (!m_proxyUser.isEmpty())
            settings.login = modBase64Encode::base64Encode(m_proxyUser + u':' + m_proxyPassword);
    }
    return toAnsi(modDSSock::rankCheckRequest(m_target.hostPort, m_target.path, settings).text());
}

// The number is saved before Connected because a handler may call get() or cancel(). A get() from
// there finds the connection Standing and sends on its own, so the current() check keeps the old
// pending GET from going out a second time.
void HttpClient::onConnect()
{
    m_phase = Phase::Standing;
    m_deadline.stop();
    const quint64 request = m_request;
    emit Connected(m_index);
    if (current(request) && m_getPending) {
        m_getPending = false;
        sendRequest();
    }
}

// Every chunk, even one ignored later, restarts the silence deadline. The return values below only
// stop processing and need no handling here.
void HttpClient::onBytes(const QByteArray &bytes)
{
    if (m_phase != Phase::Reading)
        return;   // nothing was asked on this connection yet
    restartDeadline();
    if (m_reply.readingHeader())
        readHeader(bytes);
    else
        readBody(bytes);
}

// Complete '\n' lines are fed one at a time until the reader sees the header end. Bytes after the
// empty line stay in m_headerRest for headerDone() to treat as body. Example: "HTTP/1.0 200
// OK\r\nContent-Length: 3\r\n\r\nabc" gives three lines, then "abc" as body.
bool HttpClient::readHeader(const QByteArray &bytes)
{
    m_headerRest += bytes;
    qsizetype at = 0;
    while (m_reply.readingHeader()) {
        const qsizetype lineEnd = m_headerRest.indexOf('\n', at);
        if (lineEnd < 0)
            break;
        if (!readHeaderLine(fromAnsi(m_headerRest.mid(at, lineEnd + 1 - at))))
            return false;
        at = lineEnd + 1;
    }
    m_headerRest.remove(0, at);
    if (!m_reply.readingHeader())
        return headerDone();
    // A header that has not ended but already exceeds HttpReplyReader::kMaxHeaderBytes is fed its
    // partial line so the reader records TooLarge.
    if (m_reply.headerBytes() + m_headerRest.size() > HttpReplyReader::kMaxHeaderBytes) {
        m_reply.headerLine(fromAnsi(m_headerRest));
        failReply(m_reply.state());
        return false;
    }
    return true;
}

// The first line is recognised by the reader having counted no header bytes yet. Lines that
// HttpReply::field() does not parse are not kept.
bool HttpClient::readHeaderLine(const QString &line)
{
    const bool first = m_reply.headerBytes() == 0;
    m_reply.headerLine(line);
    if (m_reply.failed()) {
        failReply(m_reply.state());
        return false;
    }
    if (first) {
        m_statusLine = modDSSock::trimLineEnd(line);
    } else if (const std::optional<std::pair<QString, QString>> field = HttpReply::field(line)) {
        m_headers.append(*field);
    }
    return true;
}

// The leftover bytes are taken out before HeaderDone, since its handler may start a new request.
// An empty leftover still goes through readBody(), which is how a reply with Content-Length 0,
// already Whole at the header end, completes.
bool HttpClient::headerDone()
{
    const QByteArray body = std::exchange(m_headerRest, QByteArray());
    const quint64 request = m_request;
    emit HeaderDone(m_index, m_statusLine, m_headers);
    return current(request) && readBody(body);
}

// Bytes past Content-Length are cut off. Example: length 5, 3 bytes kept, a 4-byte chunk gives
// taken 2 and Whole. Progress carries the total so far.
bool HttpClient::readBody(const QByteArray &bytes)
{
    const qint64 taken = m_reply.bodyBytes(bytes.size());
    if (m_reply.failed()) {
        failReply(m_reply.state());
        return false;
    }
    m_body += bytes.left(taken);
    if (taken > 0) {
        const quint64 request = m_request;
        emit Progress(m_index, m_body.size());
        if (!current(request))
            return false;
    }
    if (m_reply.state() == HttpReplyReader::State::Whole) {
        completeReply();
        return false;
    }
    return true;
}

// The server's close ends a reply without Content-Length; any other reply is whole by then or
// broken (HttpReplyReader).
void HttpClient::onClose()
{
    // A close with no request on the connection only tidies up.
    if (m_phase != Phase::Reading) {
        closeConnection();
        return;
    }
    // A partial last header line is fed so the reader judges the header as it came.
    if (m_reply.readingHeader() && !m_headerRest.isEmpty())
        m_reply.headerLine(fromAnsi(std::exchange(m_headerRest, QByteArray())));
    // Example: a header that ended without Content-Length gives EndedByClose, which is whole. A
    // length that was not reached gives BodyCut.
    const HttpReplyReader::State end = m_reply.atClose();
    if (HttpReplyReader::isWhole(end))
        completeReply();
    else
        failReply(end);
}

// Every failure except TooLarge names the server first, as in "host:80 closed the connection
// without a reply".
void HttpClient::failReply(HttpReplyReader::State end)
{
    if (end == HttpReplyReader::State::TooLarge)
        fail(kResultTooLarge, u"reply too large"_s);
    else
        fail(kResultConnectFailed, m_target.hostPort + u' ' + m_reply.problem(end));
}

// Ignored once Idle, so an error after a close raises nothing.
void HttpClient::onException(const QString &description)
{
    if (m_phase != Phase::Idle)
        fail(kResultConnectFailed, u"Connection failed: "_s + description);
}

// One timer serves two phases: the connect limit while Connecting and the silence limit while
// Reading. onConnect() stops it in between.
void HttpClient::onDeadline()
{
    if (m_phase == Phase::Connecting)
        fail(kResultConnectTimeout, u"Connect time-out"_s);
    else if (m_phase == Phase::Reading)
        fail(kResultSilenceTimeout, u"Time-out: no data from the server"_s);
}

void HttpClient::onReplyDeadline()
{
    if (m_phase == Phase::Reading)
        fail(kResultSilenceTimeout, u"Time-out: the reply took too long"_s);
}

// The socket is closed first: HTTP/1.0 carries one request per connection. The request is
// renumbered before Done, so a handler may start the next one at once.
void HttpClient::completeReply()
{
    closeConnection();
    const QByteArray body = std::exchange(m_body, QByteArray());
    if (!writeBinaryFileAtomically(m_responseFile, body)) {
        fail(kResultFileNotWritten, u"Response file not written: "_s + m_responseFile);
        return;
    }
    startRequest();
    emit Done(m_index, fromAnsi(body), kResultOK, u"OK"_s);
}

// The request is over: anything still queued for it is dropped by its number.
void HttpClient::fail(Result code, const QString &text)
{
    closeConnection();
    startRequest();
    // If the Error handler starts or cancels a request, this request's Done is not emitted.
    const quint64 request = m_request;
    emit Error(m_index, text);
    if (current(request))
        emit Done(m_index, QString(), code, text);
}

// The number is captured now. Any startRequest() before the queued call runs makes it do nothing.
void HttpClient::failLater(Result code, const QString &text)
{
    const quint64 request = m_request;
    QMetaObject::invokeMethod(
        this, [this, request, code, text] {
            if (current(request))
                fail(code, text);
        },
        Qt::QueuedConnection);
}

// Idle makes late bytes, exceptions and timeouts from this connection be ignored. The close action
// is sent whatever the state.
void HttpClient::closeConnection()
{
    m_deadline.stop();
    m_replyDeadline.stop();
    m_getPending = false;
    m_phase = Phase::Idle;
    m_socket.setAction(DsSocket::kActionClose);
}

// Example: timeout 0 or below arms 1000 ms; timeout 30 arms 30000 ms.
void HttpClient::restartDeadline()
{
    m_deadline.start(qMax(1, m_timeout) * 1000);
}

} // namespace Platform
