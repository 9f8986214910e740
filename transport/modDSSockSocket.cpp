/*
 * Connects, sends on and closes Platform::DsSocket sockets, either one socket handed in by the
 * caller or a submit socket picked by a 1-based index into two parallel tables. The direct path
 * (SocketConnect, SendData, SocketDisconnect) waits in the event loop until the connect ends and
 * records the outcome in the shared connectedFlag. The indexed path only starts the connect and
 * returns pending with a deadline in the record, leaving the wait to the caller. resizeSocketTable
 * has to run before any indexed call, since validIndex rejects every index the tables do not
 * cover. Both SendData overloads go through queueAll, which retries once after a full buffer
 * drains.
 */
#include "transport/modDSSockSocket.h"

#include "platform/AnsiCodec.h"
#include "platform/DsSocket.h"
#include "platform/EventLoop.h"
#include "platform/modDSSockLog.h"

using namespace Qt::StringLiterals;
using Platform::DsSocket;

namespace modDSSock {

// Set only when SocketConnect sees the connected state; cleared at the start of each SocketConnect
// and by SocketDisconnect.
bool connectedFlag = false;
// Cleared before each queueAll send and set only when that send first hit a full buffer and waited
// for the drain.
bool sendReadyFlag = false;
// Parallel to submitSockets and indexed the same way; entry 0 is never used.
std::vector<SubmitSocket> socketTable;
std::vector<Platform::DsSocket *> submitSockets;

namespace {

// Property name under which each socket keeps its own disconnect count.
constexpr const char *kDisconnectsProperty = "velquistDisconnects";

// Accepts 1 to 3 ASCII digits with no leading zero and a value of at most 255: "7", "10" and "255"
// pass, while "", "07", "256" and "1a" fail. Because only digits reach toInt, its conversion
// cannot fail.
bool isShortestDecimalByte(const QString &field)
{
    if (field.isEmpty() || field.size() > 3)
        return false;
    for (QChar ch : field) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    if (field.size() > 1 && field.startsWith(u'0'))
        return false;
    return field.toInt() <= 255;
}

void aimAt(DsSocket &socket, int port, const QString &host)
{
    socket.setRemotePort(port);
    if (isIPAddress(host))
        socket.setRemoteDotAddr(host.trimmed());
    else
        socket.setRemoteHost(host);
}

// Index 0 is never valid. A slot past the end of either table, or one left null because
// resizeSocketTable got fewer sockets than its count, is rejected as well.
bool validIndex(int i)
{
    return i >= 1 && std::size_t(i) < socketTable.size() && std::size_t(i) < submitSockets.size()
           && submitSockets[std::size_t(i)] != nullptr;
}

// A full buffer gets its own message; every other nonzero result is logged as not connected.
void logSendFailure(int result)
{
    writeDebugLog(result == DsSocket::kErrorBufferFull ? u"SendData Error: the send buffer is full"_s
                                                       : u"SendData Error: the socket is not connected"_s);
}

// Waits for SendReady after a full buffer. Ends unsent when the connection ends or when the
// queued bytes stand still for the socket's stall limit (a peer that stopped reading).
bool waitForSendReady(DsSocket &socket)
{
    bool drained = false;
    // Destroying context on return drops the connection, so the slot never writes to drained after
    // this frame ends.
    QObject context;
    QObject::connect(&socket, &DsSocket::SendReady, &context, [&drained] { drained = true; });
    qint64 queued = socket.bytesToWrite();
    qint64 movedAt = Platform::tickCount();
    // The stall clock restarts whenever bytesToWrite changes, so a slow peer that keeps taking
    // bytes is waited for. For example, with a 5000 ms limit and bytes moving every 3 s, the wait
    // never stalls out.
    const auto over = [&] {
        if (drained || socket.state() != DsSocket::kStateConnected)
            return true;
        if (socket.bytesToWrite() != queued) {
            queued = socket.bytesToWrite();
            movedAt = Platform::tickCount();
        }
        return Platform::tickCount() - movedAt >= socket.sendStallMs();
    };
    while (!over())
        Platform::waitUntil(over, 1000);
    if (!drained) {
        writeDebugLog(socket.state() == DsSocket::kStateConnected
                          ? u"SendData Error: the peer took no data for "_s + QString::number(socket.sendStallMs())
                                + u" ms"_s
                          : u"SendData Error: connection closed before the data could be sent"_s);
    }
    return drained;
}

bool queueAll(DsSocket &socket, const QByteArray &bytes)
{
    // A caller reading the flag afterwards sees true only when this send had to wait for a drain.
    sendReadyFlag = false;
    int result = socket.send(bytes);
    // Only one retry: a second full buffer is logged and gives false.
    if (result == DsSocket::kErrorBufferFull) {
        if (!waitForSendReady(socket))
            return false;
        sendReadyFlag = true;
        result = socket.send(bytes);
    }
    if (result != 0)
        logSendFailure(result);
    return result == 0;
}

} // namespace

bool isIPAddress(const QString &text)
{
    // Exactly four dot-separated fields, so "1.2.3", "1.2.3.4.5" and any host name give false.
    const QStringList fields = text.trimmed().split(u'.');
    if (fields.size() != 4)
        return false;
    for (const QString &field : fields) {
        if (!isShortestDecimalByte(field))
            return false;
    }
    return true;
}

int SocketConnect(DsSocket &socket, int port, const QString &host, int timeOutSeconds)
{
    if (host.isEmpty())
        return kEmptyHost;
    // The close comes first, so a reused socket is re-aimed from a clean state.
    socket.setAction(DsSocket::kActionClose);
    aimAt(socket, port, host);
    connectedFlag = false;
    if (socket.setAction(DsSocket::kActionConnect) != 0) {
        socket.setAction(DsSocket::kActionClose);
        Platform::setBusyPointer(false);
        return kConnectError;
    }
    // Waits on this socket's own state, so two sockets connecting at once cannot release each
    // other's wait; a failed name lookup, a refusal or a disconnect ends the wait early.
    const auto done = [&socket] {
        return socket.state() == DsSocket::kStateConnected || socket.connectFailed() || !socket.isOpen();
    };
    // With a timeout of zero or less, events are pumped once and no wait follows. Because the
    // connected test below also requires a positive timeout, such a call never returns kConnected.
    if (timeOutSeconds <= 0)
        Platform::doEvents();
    else
        Platform::waitUntil(done, qint64(timeOutSeconds) * 1000);
    if (socket.state() == DsSocket::kStateConnected && timeOutSeconds > 0) {
        connectedFlag = true;
        return kConnected;
    }
    // The busy pointer is cleared on every path except success.
    Platform::setBusyPointer(false);
    if (socket.connectFailed())
        return kConnectError;
    // A socket still open but not connected ran out of time. One that closed without a failure
    // flag, for example through SocketDisconnect during the wait, counts as cancelled.
    return socket.isOpen() ? kConnectTimeout : kConnectCancelled;
}

bool SendData(DsSocket &socket, const QString &data)
{
    // At most the first 100 characters are logged, with logins masked, while the whole text is
    // sent after ANSI conversion.
    writeDebugLog(u"SendData (100): "_s + maskLogins(data.left(100)));
    return queueAll(socket, Platform::toAnsi(data));
}

bool SendData(DsSocket &socket, const QByteArray &data)
{
    writeDebugLog(u"SendData: "_s + QString::number(data.size()) + u" bytes"_s);
    return queueAll(socket, data);
}

void SocketDisconnect(DsSocket &socket)
{
    writeDebugLog(u"SocketDisconnect"_s);
    if (socket.isOpen())
        socket.setAction(DsSocket::kActionClose);
    connectedFlag = false;
    // The count rises even when the socket was already closed.
    socket.setProperty(kDisconnectsProperty, QVariant::fromValue(disconnectCount(socket) + 1));
}

quint64 disconnectCount(const DsSocket &socket)
{
    return socket.property(kDisconnectsProperty).toULongLong();
}

void resizeSocketTable(int count, const std::vector<Platform::DsSocket *> &sockets)
{
    // The tables hold count + 1 slots, and a negative count leaves only slot 0. With count 3 and
    // two sockets, slots 1 and 2 get sockets and slot 3 stays null and invalid. assign also resets
    // every record.
    const std::size_t size = std::size_t(std::max(count, 0)) + 1;
    socketTable.assign(size, SubmitSocket{});
    submitSockets.assign(size, nullptr);
    for (std::size_t i = 1; i < size && i - 1 < sockets.size(); ++i)
        submitSockets[i] = sockets[i - 1];
}

int socketConnectByIndex(int i, int timeOutSeconds)
{
    // An invalid index reports kConnectError, not kEmptyHost.
    if (!validIndex(i))
        return kConnectError;
    SubmitSocket &record = socketTable[std::size_t(i)];
    DsSocket &socket = *submitSockets[std::size_t(i)];
    if (record.Host.isEmpty())
        return kEmptyHost;
    socket.setAction(DsSocket::kActionClose);
    aimAt(socket, record.Port, record.Host);
    record.connected = false;
    const int error = socket.setAction(DsSocket::kActionConnect);
    if (error != 0) {
        writeDebugLog(u"Err: "_s + QString::number(error) + u" - "_s + QString::number(i) + u" - "_s
                      + record.Name + u":"_s + record.Host);
        socket.setAction(DsSocket::kActionClose);
        return kConnectError;
    }
    // Allows at least one second, so a timeout of 0 or less gives now + 1 s.
    record.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeOutSeconds, 1));
    return kConnectPending;
}

bool sendDataByIndex(int i)
{
    if (!validIndex(i))
        return false;
    SubmitSocket &record = socketTable[std::size_t(i)];
    record.sendReady = false;
    // Unlike queueAll, a full buffer is neither waited for nor retried.
    const int result = submitSockets[std::size_t(i)]->send(record.Request);
    if (result == 0)
        return true;
    logSendFailure(result);
    return false;
}

void socketDisconnectByIndex(int i)
{
    if (!validIndex(i))
        return;
    SubmitSocket &record = socketTable[std::size_t(i)];
    writeDebugLog(u"Engine: "_s + record.Name + u" - Disconnect"_s);
    // No isOpen check, and the disconnect count is left unchanged, unlike SocketDisconnect.
    submitSockets[std::size_t(i)]->setAction(DsSocket::kActionClose);
    record.connected = false;
}

} // namespace modDSSock
