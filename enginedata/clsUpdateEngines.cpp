/*
 * Downloads a fixed table of files one after another over a line/byte socket, from the configured
 * proxy or from the vendor's host, and stores them together once the last one has arrived. Control
 * moves through the socket's events and five single-shot timers: connectForFile, then connected
 * and sendRequest, then headerLine lines until headerEnded switches the socket to bytes, then
 * bodyBytes and afterBody until the peer's close or the close timer calls responseEnded. From
 * there storeFile and the pause timer lead to nextFile, or a 401/407 leads to loginDemanded and a
 * new connection for the same file. m_state is checked by every handler, so events that arrive
 * after the request moved on are ignored. Every failure goes through failWith and finish to
 * stopRequest, which stops all timers, drops the connection and abandons the files written so far
 * before ended is emitted.
 */
#include "enginedata/clsUpdateEngines.h"

#include <tuple>

#include <QPointer>

#include "core/clsPreference.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"
#include "transport/HttpReply.h"
#include "transport/HttpRequest.h"
#include "transport/modDSSock.h"
#include "transport/modHttpGet.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
// Caps how much of a non-200 status line goes into the reason shown to the user (see
// failedReplyReason).
constexpr qsizetype kShownStatusChars = 200;
// Size of each disk write in the body sink: a 150 KiB delivery becomes writes of 64, 64 and 22
// KiB.
constexpr qsizetype kWrittenPieceBytes = 64 * 1024;

// Intervals shared by every instance in the process. Each timer reads them when it starts, so a
// change made through setIntervals affects later timer starts, not timers already running.
clsUpdateEngines::Intervals &currentIntervals()
{
    static clsUpdateEngines::Intervals values;
    return values;
}

// inEngineDataFolder chooses which folder targetPath joins the name to: the engine data folder
// when true, the program folder when false.
struct UpdateFile {
    const char *name;
    bool inEngineDataFolder;
};

const UpdateFile kFiles[clsUpdateEngines::kFileCount] = {
    {"vqzeng5.dat", true}, {"catvqs.dat", true}, {"top.vqs", false}, {"cat.vqs", false}, {"vqreng.dat", true},
};

// Rounds milliseconds up to whole seconds: 1 ms gives 1, 1000 gives 1, 1001 gives 2 and 0 gives 0.
int seconds(int ms)
{
    return (ms + 999) / 1000;
}

QString applicationTitle()
{
    return QString::fromLatin1(Platform::kApplicationTitle);
}

} // namespace

void clsUpdateEngines::setIntervals(const Intervals &intervals)
{
    currentIntervals() = intervals;
}

clsUpdateEngines::Intervals clsUpdateEngines::intervals()
{
    return currentIntervals();
}

// fileIndex indexes kFiles directly, so it must lie between 0 and kFileCount - 1; the same holds
// for targetPath and fileName.
QString clsUpdateEngines::requestPath(int fileIndex)
{
    return u"/enginedata/"_s + QLatin1StringView(kFiles[fileIndex].name);
}

QString clsUpdateEngines::targetPath(int fileIndex)
{
    const UpdateFile &file = kFiles[fileIndex];
    return Platform::joinPath(file.inEngineDataFolder ? Platform::engineDataFolder() : Platform::programFolder(),
                              QLatin1StringView(file.name));
}

// The host and port are fixed here for the object's whole life: the proxy from the preferences
// when modDSSock::useProxy is set, otherwise the vendor host split into host and port.
clsUpdateEngines::clsUpdateEngines(QObject *parent) : QObject(parent), m_socket(this)
{
    if (modDSSock::useProxy()) {
        m_host = myPreference().Proxy();
        m_port = myPreference().Port();
    } else {
        std::tie(m_host, m_port) = HttpReply::splitHostPort(Platform::vendorHost());
    }
    // All five timers are single-shot; each phase starts the one it needs and stopRequest stops
    // them all.
    for (QTimer *timer : {&m_connectTimer, &m_pauseTimer, &m_closeTimer, &m_idleTimer, &m_replyTimer})
        timer->setSingleShot(true);
    // In line mode the socket splits incoming text at LF, and each line is delivered to
    // headerLine.
    m_socket.setEolChar('\n');
    // The socket's first int argument is not used; there is a single socket.
    connect(&m_socket, &Platform::DsSocket::Connect, this, [this](int) { connected(); });
    connect(&m_socket, &Platform::DsSocket::Receive, this, [this](int, const QString &line) { headerLine(line); });
    connect(&m_socket, &Platform::DsSocket::ReceiveBytes, this,
            [this](int, const QByteArray &bytes) { bodyBytes(bytes); });
    connect(&m_socket, &Platform::DsSocket::Close, this,
            [this](int, int code, const QString &text) { peerClosed(code, text); });
    connect(&m_socket, &Platform::DsSocket::Exception, this,
            [this](int, int code, const QString &text) { socketException(code, text); });
    connect(&m_connectTimer, &QTimer::timeout, this, &clsUpdateEngines::connectTimedOut);
    connect(&m_pauseTimer, &QTimer::timeout, this, &clsUpdateEngines::nextFile);
    connect(&m_closeTimer, &QTimer::timeout, this, &clsUpdateEngines::closeTimerFired);
    connect(&m_idleTimer, &QTimer::timeout, this, &clsUpdateEngines::idleTimeout);
    connect(&m_replyTimer, &QTimer::timeout, this, &clsUpdateEngines::replyTimeout);
}

// Stops the request without emitting ended, unlike cancel.
clsUpdateEngines::~clsUpdateEngines()
{
    stopRequest();
}

// A second start while running is ignored. Otherwise the run begins at index 0, the first-connect
// flag is re-armed for logging, and files left from an earlier run are abandoned.
void clsUpdateEngines::start()
{
    if (isRunning())
        return;
    m_fileIndex = 0;
    m_firstConnect = true;
    m_checker.reset();
    m_newFiles.abandon();
    connectForFile();
}

// Does nothing when idle. A running request ends with Outcome::Cancelled and an empty reason.
void clsUpdateEngines::cancel()
{
    if (isRunning())
        finish(Outcome::Cancelled, QString());
}

// Connects for the file of m_fileIndex; its Connect event sends the request.
void clsUpdateEngines::connectForFile()
{
    // The state is set before the connect is issued so that connected and socketException accept
    // the events it produces. The reply is reset for each file, including when the same file is
    // asked for again after a login demand.
    m_state = State::Connecting;
    m_reply.reset();
    // Closing first drops a connection left from the previous file. Line mode with byte receive
    // off makes the header arrive as lines.
    m_socket.setAction(Platform::DsSocket::kActionClose);
    m_socket.setByteReceive(false);
    m_socket.setLineMode(true);
    m_socket.setRemoteHost(m_host);
    m_socket.setRemotePort(m_port);
    emit stepChanged(m_fileIndex, Step::Connecting);
    // The connect limit is given in seconds: a connectSeconds of 30 starts the timer at 30000 ms.
    m_connectTimer.start(currentIntervals().connectSeconds * 1000);
    // A nonzero result is treated as an immediate socket error while the state is still
    // Connecting, which gives the user the "refused the connection" reason.
    if (m_socket.setAction(Platform::DsSocket::kActionConnect) != 0)
        socketException(Platform::DsSocket::kErrorInvalidAddress, u"the connection could not be started"_s);
}

QString clsUpdateEngines::server() const
{
    return m_host + u':' + QString::number(m_port);
}

QString clsUpdateEngines::requestedFile() const
{
    return requestPath(m_fileIndex);
}

QString clsUpdateEngines::fileName() const
{
    return QLatin1StringView(kFiles[m_fileIndex].name);
}

void clsUpdateEngines::connected()
{
    // Ignores a late Connect, for example one that arrives after cancel has set the state to Idle.
    if (m_state != State::Connecting)
        return;
    m_connectTimer.stop();
    // std::exchange returns the old flag and clears it, so only the first successful connect of a
    // run is logged, not the connects for later files.
    if (std::exchange(m_firstConnect, false))
        modDSSock::writeErrorLog(u"SocketConnect:"_s + m_host + u" - "_s + QString::number(m_port));
    emit stepChanged(m_fileIndex, Step::Connected);
    sendRequest();
}

void clsUpdateEngines::connectTimedOut()
{
    if (m_state != State::Connecting)
        return;
    // An empty log line makes failWith skip logging, so only a failure on the run's first connect
    // is written to the error log.
    const QString logLine = m_firstConnect ? u"ConnectErr:"_s + m_host + u" - "_s + QString::number(m_port) : QString();
    failWith(logLine, u"no connection to "_s + server() + u" within "_s
                          + QString::number(currentIntervals().connectSeconds) + u" seconds (time-out)."_s);
}

void clsUpdateEngines::sendRequest()
{
    // Receiving is set before the request goes out so that reply lines or errors that arrive
    // during SendData are handled.
    m_state = State::Receiving;
    emit stepChanged(m_fileIndex, Step::Requesting);
    const modDSSock::HttpRequest request =
        modDSSock::updateRequest(Platform::vendorHost(), requestedFile(), server(), modDSSock::RequestSettings::current());
    // Records whether each kind of login went with this request; loginDemanded uses these flags so
    // that a refused login is not sent again.
    m_sentServerLogin = request.serverLogin.has_value();
    m_sentProxyLogin = request.proxyLogin.has_value();
    // Two limits run together: the idle timer restarts on every arrival, and the reply timer caps
    // the whole reply.
    restartIdleTimer();
    // Without a configured value the limit is 10 s per TimeOut unit, with at least one unit:
    // TimeOut 3 gives 30000 ms and TimeOut 0 gives 10000 ms.
    const int replyMs = currentIntervals().replyMs > 0 ? currentIntervals().replyMs
                                                       : 10000 * qMax<int>(1, myPreference().TimeOut());
    m_replyTimer.start(replyMs);
    // If an event during the send has already ended the run, the state is no longer Receiving and
    // the failure is not reported a second time.
    if (!modDSSock::SendData(m_socket, request.text()) && m_state == State::Receiving)
        failWith(u"SendQuery: the request could not be sent to "_s + m_host + u" - "_s + QString::number(m_port),
                 u"the request could not be sent to "_s + server() + u'.');
}

void clsUpdateEngines::restartIdleTimer()
{
    // A server may stay silent for as long as the user said it may take to respond.
    const int idleMs = currentIntervals().idleMs > 0 ? currentIntervals().idleMs
                                                     : 1000 * qMax<int>(1, myPreference().TimeOut());
    m_idleTimer.start(idleMs);
}

void clsUpdateEngines::headerLine(const QString &line)
{
    if (m_state != State::Receiving)
        return;
    restartIdleTimer();
    // The reply parser decides each line's effect: Failed ends the run with its failure text,
    // HeaderEnded switches to the body, and any other step waits for the next line.
    const UpdateReply::Step step = m_reply.headerLine(line);
    if (step == UpdateReply::Step::Failed)
        failWith(u"EngineUpdate: "_s + m_reply.failure() + u" - "_s + QString::number(m_fileIndex),
                 server() + u' ' + m_reply.failure() + u" for "_s + requestedFile() + u'.');
    else if (step == UpdateReply::Step::HeaderEnded)
        headerEnded();
}

// The body comes as bytes from here on: a good reply's bytes are checked and go to the disk
// beside the target as they come; any other reply's are only counted.
void clsUpdateEngines::headerEnded()
{
    // Resetting the last shown value makes afterBody measure the first body pieces from zero.
    m_shownProgress = 0;
    emit progressChanged(0, m_reply.progressMaximum());
    // Only a 200 reply gets a sink. For any other status the bytes are counted by the reply but
    // nothing is written.
    if (m_reply.status() == 200) {
        const QString target = targetPath(m_fileIndex);
        // If the file beside the target cannot be started, the run fails before any body byte is
        // taken.
        if (!m_newFiles.start(target)) {
            failWith(u"saveEngineData: cannot write "_s + target,
                     u"the engine data file "_s + target + u" could not be written."_s);
            return;
        }
        // The checker sees every byte in the same order as it is written to the file.
        m_checker.begin(m_fileIndex);
        m_reply.setSink([this](QByteArrayView bytes) {
            m_checker.take(bytes);
            // A socket hands over megabytes at a time when the disk is slow; written in pieces
            // they cost the page cache no more than a plain download's writes.
            for (qsizetype at = 0; at < bytes.size(); at += kWrittenPieceBytes) {
                // The sink returns false on the first piece that fails to write, and the rest of
                // that delivery is skipped.
                if (!m_newFiles.write(bytes.sliced(at, qMin(kWrittenPieceBytes, bytes.size() - at))))
                    return false;
            }
            return true;
        });
    }
    // From here on the data arrives through ReceiveBytes, which calls bodyBytes.
    m_socket.setByteReceive(true);
    m_socket.setLineMode(false);
    // Called at once so that a body that is already complete when the header ends (for example
    // with a Content-Length of 0) starts the close timer without waiting for bytes that will not
    // come.
    afterBody();
}

void clsUpdateEngines::bodyBytes(const QByteArray &bytes)
{
    // Bytes that arrive while the header is still being read are dropped here.
    if (m_state != State::Receiving || m_reply.readingHeader())
        return;
    if (m_reply.bodyBytes(bytes) == UpdateReply::Step::Failed) {
        failWith(u"EngineUpdate: "_s + m_reply.failure() + u" - "_s + targetPath(m_fileIndex),
                 server() + u' ' + m_reply.failure() + u" for "_s + requestedFile() + u'.');
        return;
    }
    // The idle timer is restarted only while more bytes are expected; once the length is reached,
    // the close timer takes over.
    if (!m_reply.lengthReached())
        restartIdleTimer();
    afterBody();
}

// Once Content-Length is reached only the peer's close or the close timer ends the reply.
void clsUpdateEngines::afterBody()
{
    // An error page is read to its end but is no part of the engine data. The bar moves by
    // hundredths: drawn for every piece of a large file, it would cost more than the piece.
    const int value = m_reply.progressValue();
    const int maximum = m_reply.progressMaximum();
    // The progress signal fires when the value has grown by at least one hundredth of the maximum,
    // or when it reaches the maximum. With a maximum of 500000 and 0 shown, a value of 4000 gives
    // 400000 < 500000 and is skipped, while 5000 gives 500000 and is shown. The qint64 keeps the
    // product from overflowing for large files.
    if (m_reply.status() == 200 && (qint64(value - m_shownProgress) * 100 >= maximum || value == maximum)) {
        m_shownProgress = value;
        emit progressChanged(value, maximum);
    }
    // The close timer is started only once, and the idle timer is stopped because nothing more is
    // expected.
    if (m_reply.lengthReached() && !m_closeTimer.isActive()) {
        m_idleTimer.stop();
        m_closeTimer.start(currentIntervals().closeMs);
    }
}

void clsUpdateEngines::peerClosed(int code, const QString &text)
{
    // A close from the peer matters only while a reply is being received; closes during
    // Connecting, Pausing or Idle are ignored.
    if (m_state == State::Receiving)
        responseEnded(code, text);
}

void clsUpdateEngines::closeTimerFired()
{
    if (m_state != State::Receiving)
        return;
    modDSSock::writeErrorLog(u"EngineUpdateTimer2: Socket Closted - "_s + QString::number(m_fileIndex));
    // The close timer ends the reply as though the peer had closed it, with code 0.
    responseEnded(0, u"Socket Closed"_s);
}

void clsUpdateEngines::socketException(int code, const QString &text)
{
    const QString logLine = u"dsSocket1_Exception: "_s + QString::number(code) + u'-' + text;
    // The reaction depends on the phase: during Connecting the exception is logged and reported as
    // a refused connection, during Receiving it fails with the socket's own text, and otherwise it
    // is only logged.
    if (m_state == State::Connecting) {
        modDSSock::writeErrorLog(logLine);
        failWith(m_firstConnect ? u"ConnectErr:"_s + m_host + u" - "_s + QString::number(m_port) : QString(),
                 server() + u" refused the connection or could not be found."_s);
    } else if (m_state == State::Receiving) {
        failWith(logLine, u"the connection to "_s + server() + u" failed: "_s + text + u'.');
    } else {
        modDSSock::writeErrorLog(logLine);
    }
}

void clsUpdateEngines::idleTimeout()
{
    // The log gets the header received so far. The user sees the idle limit with three significant
    // digits, so 2500 ms reads "2.5".
    if (m_state == State::Receiving)
        failWith(u"EngineUpdate: no data from the server for file "_s + QString::number(m_fileIndex) + kCrLf
                     + m_reply.header(),
                 server() + u" did not answer within "_s + QString::number(m_idleTimer.interval() / 1000.0, 'g', 3)
                     + u" s for "_s + requestedFile() + u'.');
}

// A server that trickles its reply would hold the run for ever: each reply has its limit.
void clsUpdateEngines::replyTimeout()
{
    if (m_state == State::Receiving)
        failWith(u"EngineUpdate: the reply took too long for file "_s + QString::number(m_fileIndex),
                 server() + u" took more than "_s + QString::number(seconds(int(m_replyTimer.interval())))
                     + u" seconds (time-out) to send "_s + requestedFile() + u'.');
}

void clsUpdateEngines::responseEnded(int code, const QString &text)
{
    // All reply timers are stopped and the sink is dropped before the verdict, so no late bytes
    // reach the file. completeAt then decides between storing the file and failing.
    m_closeTimer.stop();
    m_idleTimer.stop();
    m_replyTimer.stop();
    modDSSock::SocketDisconnect(m_socket);
    m_reply.setSink({});
    if (m_reply.completeAt(code))
        storeFile();
    else
        failedResponse(code, text);
}

// A whole reply: kept beside its target when it reads as its file, else the run fails.
void clsUpdateEngines::storeFile()
{
    // An empty result from the checker means the body reads as the expected file. Otherwise the
    // body is logged and the run fails without storing anything.
    const QString problem = m_checker.end();
    if (!problem.isEmpty()) {
        failWith(u"EngineUpdate: "_s + requestedFile() + u" is not engine data: "_s + problem + kCrLf
                     + Platform::fromAnsi(m_reply.loggedBody()),
                 requestedFile() + u" from "_s + server() + u" is not the engine data file "_s + fileName() + u": "_s
                     + problem + u'.');
        return;
    }
    // Each stored file ends with one CR LF more than its body.
    const QString target = targetPath(m_fileIndex);
    // If either the extra CR LF or the finish fails, the run fails, and stopRequest abandons
    // everything written so far.
    if (!m_newFiles.write("\r\n") || !m_newFiles.finish()) {
        failWith(u"saveEngineData: cannot write "_s + target,
                 u"the engine data file "_s + target + u" could not be written."_s);
        return;
    }
    modDSSock::writeErrorLog(u"EngineFileReceived: "_s + QString::number(m_fileIndex));
    // In the Pausing state only the pause timer moves the run on, after a wait of nextFileMs.
    m_state = State::Pausing;
    m_pauseTimer.start(currentIntervals().nextFileMs);
}

// The next file, or after the fifth the five take their places as one set; a crash on the way
// leaves a journal that the next start finishes. Then the reminder to download goes.
void clsUpdateEngines::nextFile()
{
    if (m_state != State::Pausing)
        return;
    // Until the last index is reached, the next file is fetched. After the last one, commit places
    // all written files at once.
    if (m_fileIndex < kFileCount - 1) {
        ++m_fileIndex;
        connectForFile();
        return;
    }
    if (!m_newFiles.commit()) {
        failWith(u"saveEngineData: the engine data files could not be written"_s,
                 u"the engine data files could not be written to "_s + Platform::engineDataFolder() + u" and "_s
                     + Platform::programFolder() + u'.');
        return;
    }
    for (int i = 0; i < kFileCount; ++i)
        modDSSock::writeErrorLog(u"EngineFileSaved: "_s + QString::number(i));
    // Written only after a successful commit.
    Platform::saveSetting(u"Velquist"_s, u"Setting"_s, u"Download"_s, u"0"_s);
    finish(Outcome::Stored, QString());
}

void clsUpdateEngines::failedResponse(int code, const QString &text)
{
    // Every reply that produced no file has its header and logged body written to the error log.
    modDSSock::writeErrorLog(m_reply.header() + kCrLf + Platform::fromAnsi(m_reply.loggedBody()));
    const int status = m_reply.status();
    // 401 and 407 do not fail at once; loginDemanded may ask for the same file again.
    if (status == 401 || status == 407) {
        loginDemanded(status);
        return;
    }
    failWith(u"dsSocket1_Close:"_s + QString::number(code) + u'-' + text + kCrLf + u"StatusCode:"_s
                 + QString::number(status),
             failedReplyReason());
}

// A login demand is answered once for each kind of login: the proxy's goes to the proxy, the
// server's only to a server the user allowed. Then the same file is asked for again.
void clsUpdateEngines::loginDemanded(int status)
{
    const bool proxy = status == 407;
    const QString demand = server() + u" asks for a login (status "_s + QString::number(status) + u") for "_s
                           + requestedFile();
    // If the kind of login that is now demanded was already sent, that login was refused: the user
    // gets a critical box and the run fails without another attempt.
    if (proxy ? m_sentProxyLogin : m_sentServerLogin) {
        stopRequest();
        Platform::msgBox(proxy ? u"Error: Proxy Authentication Required"_s + kCrLf
                                     + u"You must authenticate with a proxy server before this request can be serviced."_s
                               : u"Error: Authentication Required"_s + kCrLf
                                     + u"You must authenticate with a server before this request can be serviced."_s,
                         Platform::Critical, applicationTitle());
        finish(Outcome::Failed, server() + u" refused the stored login (status "_s + QString::number(status)
                                    + u") for "_s + requestedFile() + u'.');
        return;
    }
    // With no stored login there is nothing to send, so the user is told where to enter one and
    // the run fails.
    if (myPreference().HTTPLogin().isEmpty()) {
        stopRequest();
        Platform::msgBox(u"Your server or proxy require authentication "_s
                             + u"before allowing access to the internet. Please enter your Username and Password in "
                               "the 'Configuration' windows and try again."_s,
                         Platform::Information, applicationTitle());
        Platform::setBusyPointer(false);
        finish(Outcome::Failed, demand + u'.');
        return;
    }
    if (!proxy && !modDSSock::serverLoginGoesTo(modDSSock::RequestSettings::current(), Platform::vendorHost())) {
        // Yes allows the vendor's host and remembers the demand.
        const QPointer<clsUpdateEngines> self(this);
        const bool allowed = modDSSock::askToSendLogin(Platform::vendorHost());
        if (!self || !isRunning())
            return;
        if (!allowed) {
            modDSSock::writeErrorLog(u"EngineUpdate: login not sent to "_s + Platform::vendorHost());
            finish(Outcome::Failed, demand + u"; the stored login was not sent."_s);
            return;
        }
    } else {
        // Reached for a proxy demand, or for a server demand to a host the login may already go
        // to.
        modDSSock::rememberLoginDemand(status, Platform::vendorHost());
    }
    // m_fileIndex is unchanged, so the same file is requested on a fresh connection, and
    // connectForFile resets the reply.
    connectForFile();
}

// What a reply that makes no file was, for the user.
QString clsUpdateEngines::failedReplyReason() const
{
    const QString file = requestedFile();
    // The checks run in order, and the first match gives the reason. No header and no status means
    // the connection ended before any reply. Status 0 or kNoSpaceStatus means the reply was not
    // valid HTTP. Any other non-200 status quotes the first header line, cut to 200 characters. A
    // 200 whose header never ended, a 200 with no body bytes, and a 200 cut short each get their
    // own text, the last one with the byte count.
    if (!m_reply.headerEnded() && m_reply.status() == 0)
        return u"the connection to "_s + server() + u" ended before any reply to "_s + file + u'.';
    const int status = m_reply.status();
    if (status == 0 || status == HttpReply::kNoSpaceStatus)
        return server() + u" sent no valid HTTP reply to "_s + file + u'.';
    if (status != 200)
        return server() + u" answered \""_s + m_reply.header().section(u'\n', 0, 0).trimmed().left(kShownStatusChars)
               + u"\" to "_s + file + u'.';
    if (!m_reply.headerEnded())
        return u"the connection to "_s + server() + u" ended inside the reply header of "_s + file + u'.';
    if (m_reply.bodyBytesReceived() == 0)
        return file + u" from "_s + server() + u" is empty."_s;
    return u"the connection to "_s + server() + u" ended after "_s + QString::number(m_reply.bodyBytesReceived())
           + u" bytes of "_s + file + u", before its end."_s;
}

void clsUpdateEngines::failWith(const QString &logLine, const QString &reason)
{
    // An empty log line writes nothing, so callers pass QString() when only the user's reason
    // matters.
    if (!logLine.isEmpty())
        modDSSock::writeErrorLog(logLine);
    finish(Outcome::Failed, reason);
}

void clsUpdateEngines::finish(Outcome outcome, const QString &reason)
{
    // stopRequest runs before ended is emitted, so handlers of ended find the timers stopped and
    // the state already Idle.
    stopRequest();
    emit ended(outcome, reason);
}

// The timers first, so nothing of this request starts again, then the connection goes and the
// files written beside their targets are removed: every old file stays as it was.
void clsUpdateEngines::stopRequest()
{
    // Idle is set first, so any event delivered while the socket disconnects is rejected by the
    // handlers' state checks.
    m_state = State::Idle;
    for (QTimer *timer : {&m_connectTimer, &m_pauseTimer, &m_closeTimer, &m_idleTimer, &m_replyTimer})
        timer->stop();
    modDSSock::SocketDisconnect(m_socket);
    m_reply.setSink({});
    m_newFiles.abandon();
}
