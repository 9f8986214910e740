/*
 * Drives DsSocket against a real loopback listener. Peer accepts the one incoming connection and
 * lets a test write to it or close it from the server side, while Events turns each signal the
 * socket raises into text, in arrival order. Each test builds a fresh Peer and socket, connects
 * through connectTo, then sends data or closes from either end. It then checks the recorded
 * events, the delivered text or bytes, and the socket's state. Waits go through waitUntil with a
 * timeout, so a missing event fails a check instead of hanging the run; waits whose condition
 * never holds only let time pass for late events to show.
 */
#include "platform/DsSocket.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "platform/EventLoop.h"
#include "support/RefusedPort.h"

using namespace Qt::StringLiterals;
using Platform::DsSocket;
using Platform::waitUntil;

namespace {

// A listener whose accepted connection the test drives by hand.
struct Peer {
    QTcpServer server;
    QTcpSocket *client = nullptr;

    Peer()
    {
        // Port 0 lets the system choose a free loopback port, which connectTo reads back through
        // serverPort(); a failed listen is recorded as a test failure but does not abort
        // construction.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }
    bool accept()
    {
        waitUntil([this] { return server.hasPendingConnections(); }, 5000);
        // nextPendingConnection gives null when nothing arrived within the 5 s wait, and accept
        // reports that as false so callers can assert on it.
        client = server.nextPendingConnection();
        return client != nullptr;
    }
    void send(const QByteArray &bytes)
    {
        // flush hands the bytes to the system at once rather than on a later event loop turn, so a
        // pause a test puts between two sends can separate them into distinct arrivals.
        client->write(bytes);
        client->flush();
    }
};

// Everything a socket raised, in order.
struct Events {
    // Connect and Close entries carry the socket's index and close code so tests can check them;
    // Receive payloads go to received instead, keeping data apart from the order of events.
    QStringList log;
    QStringList received;

    void watch(DsSocket &socket)
    {
        QObject::connect(&socket, &DsSocket::Connect, &socket, [this](int i) { log << u"Connect %1"_s.arg(i); });
        QObject::connect(&socket, &DsSocket::SendReady, &socket, [this](int) { log << u"SendReady"_s; });
        QObject::connect(&socket, &DsSocket::Receive, &socket, [this](int, const QString &data) {
            received << data;
        });
        QObject::connect(&socket, &DsSocket::Close, &socket, [this](int, int code, const QString &) {
            log << u"Close %1"_s.arg(code);
        });
        QObject::connect(&socket, &DsSocket::Exception, &socket, [this](int, int, const QString &) {
            log << u"Exception"_s;
        });
    }
};

// Succeeds only if setAction accepted the connect (returns 0), the server accepted within 5 s, and
// the socket then reached kStateConnected within another 5 s.
bool connectTo(DsSocket &socket, Peer &peer)
{
    socket.setRemoteDotAddr(u"127.0.0.1"_s);
    socket.setRemotePort(peer.server.serverPort());
    EXPECT_EQ(socket.setAction(DsSocket::kActionConnect), 0);
    return peer.accept() && waitUntil([&] { return socket.state() == DsSocket::kStateConnected; }, 5000);
}

} // namespace

TEST(DsSocket, ConnectRaisesConnectThenOneSendReady)
{
    Peer peer;
    // The second constructor argument is the index the socket's signals carry, which is why the
    // log below expects "Connect 7".
    DsSocket socket(nullptr, 7);
    Events events;
    events.watch(socket);
    EXPECT_EQ(socket.peerAddress(), QString());
    ASSERT_TRUE(connectTo(socket, peer));
    waitUntil([&] { return events.log.size() >= 2; }, 2000);
    EXPECT_EQ(events.log, (QStringList{u"Connect 7"_s, u"SendReady"_s}));
    // peerAddress is empty before the connect and again right after the socket's own close, and
    // the dotted address only while connected.
    EXPECT_EQ(socket.peerAddress(), u"127.0.0.1"_s);
    socket.setAction(DsSocket::kActionClose);
    EXPECT_EQ(socket.peerAddress(), QString());
}

TEST(DsSocket, LineModeDeliversOneLinePerEventAndTheLastPartialLineBeforeClose)
{
    Peer peer;
    DsSocket socket;
    socket.setLineMode(true);
    Events events;
    events.watch(socket);
    ASSERT_TRUE(connectTo(socket, peer));
    // "a" and "b" are complete lines and come at once; "c" has no line end and stays held, so only
    // two Receive events are awaited here.
    peer.send("a\r\nb\r\nc");
    ASSERT_TRUE(waitUntil([&] { return events.received.size() >= 2; }, 5000));
    peer.send("d\r");
    // The pause separates "\r" from the following "\n", so the line end arrives split across two
    // reads.
    waitUntil([] { return false; }, 50);
    peer.send("\ne");
    peer.client->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return events.log.contains(u"Close 0"_s); }, 5000));
    // Trace: "c" plus "d\r" is still no line, "\n" completes "cd\r\n", and "e", never ended, is
    // delivered when the peer closes, ahead of Close; each line keeps its own "\r\n".
    EXPECT_EQ(events.received, (QStringList{u"a\r\n"_s, u"b\r\n"_s, u"cd\r\n"_s, u"e"_s}));
    // The peer's close must raise Close exactly once, with code 0.
    EXPECT_EQ(events.log.count(u"Close 0"_s), 1);
    EXPECT_NE(socket.state(), DsSocket::kStateConnected);
}

TEST(DsSocket, OverlongLineIsDeliveredInBoundedPieces)
{
    Peer peer;
    DsSocket socket;
    socket.setLineMode(true);
    Events events;
    events.watch(socket);
    ASSERT_TRUE(connectTo(socket, peer));
    // 2 × kMaxLineBytes + 10 bytes with no line end at all, so at least three pieces must come
    // out, none longer than kMaxLineBytes.
    peer.send(QByteArray(DsSocket::kMaxLineBytes * 2 + 10, 'x'));
    peer.client->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return events.log.contains(u"Close 0"_s); }, 5000));
    qsizetype total = 0;
    for (const QString &piece : events.received) {
        EXPECT_LE(piece.size(), DsSocket::kMaxLineBytes);
        total += piece.size();
    }
    // The pieces together must hold every byte, so nothing is dropped where the line was cut.
    EXPECT_EQ(total, DsSocket::kMaxLineBytes * 2 + 10);
}

TEST(DsSocket, ChunkModePassesEveryByteUnchanged)
{
    Peer peer;
    DsSocket socket;
    Events events;
    events.watch(socket);
    ASSERT_TRUE(connectTo(socket, peer));
    // The explicit length 6 keeps the leading NUL, where a constructor reading a C string would
    // stop at it.
    const QByteArray bytes("\0\x1a\xff\r\nz", 6);
    peer.send(bytes);
    peer.client->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return events.log.contains(u"Close 0"_s); }, 5000));
    // Without line mode the bytes may arrive over any number of Receive events, so they are joined
    // before checking.
    const QString all = events.received.join(QString());
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all.at(0).unicode(), 0);
    EXPECT_EQ(all.at(1).unicode(), 0x1a);
    // The "\n" still at index 4 shows that "\r\n" passes through untouched rather than being taken
    // as a line end.
    EXPECT_EQ(all.at(4), u'\n');
}

TEST(DsSocket, OwnCloseRaisesNoCloseAndNoLaterEvents)
{
    Peer peer;
    DsSocket socket;
    socket.setLineMode(true);
    Events events;
    events.watch(socket);
    ASSERT_TRUE(connectTo(socket, peer));
    waitUntil([&] { return events.log.size() >= 2; }, 2000);
    // setAction returns 0 and the state has left kStateConnected before it returns, so the close
    // does not wait on any event.
    EXPECT_EQ(socket.setAction(DsSocket::kActionClose), 0);
    EXPECT_NE(socket.state(), DsSocket::kStateConnected);
    peer.send("late\r\n");
    peer.client->disconnectFromHost();
    // 200 ms for the peer's line and its close to arrive; neither may produce a Receive or a Close
    // after the socket's own close.
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(events.log.contains(u"Close 0"_s));
    EXPECT_TRUE(events.received.isEmpty());
}

TEST(DsSocket, HandlerThatClosesTheSocketStopsFurtherLines)
{
    Peer peer;
    DsSocket socket;
    socket.setLineMode(true);
    QStringList lines;
    QObject::connect(&socket, &DsSocket::Receive, &socket, [&](int, const QString &line) {
        lines << line;
        // Closing from inside the handler, while "2\n" and "3\n" may already be buffered behind
        // "1\n".
        socket.setAction(DsSocket::kActionClose);
    });
    ASSERT_TRUE(connectTo(socket, peer));
    peer.send("1\n2\n3\n");
    waitUntil([&] { return !lines.isEmpty(); }, 5000);
    waitUntil([] { return false; }, 100);
    // Only the first line may come out, so buffered lines are not delivered after the handler's
    // close; "\n" alone counts as a line end.
    EXPECT_EQ(lines, QStringList{u"1\n"_s});
}

TEST(DsSocket, RefusedConnectRaisesExceptionAndNoConnect)
{
    TestSupport::RefusedPort refused;
    DsSocket socket;
    Events events;
    events.watch(socket);
    socket.setRemoteHost(u"127.0.0.1"_s);
    socket.setRemotePort(refused.port());
    // The connect call itself returns 0; the refusal comes later, through connectFailed and a
    // single Exception, with no Connect or Close.
    ASSERT_EQ(socket.setAction(DsSocket::kActionConnect), 0);
    ASSERT_TRUE(waitUntil([&] { return socket.connectFailed(); }, 5000));
    EXPECT_EQ(events.log, QStringList{u"Exception"_s});
    EXPECT_EQ(socket.state(), DsSocket::kStateClosed);
}

TEST(DsSocket, UnusableAddressFailsAtOnce)
{
    DsSocket socket;
    socket.setRemoteHost(u"127.0.0.1"_s);
    // Port 0 and port 70000, past the 16-bit range, are both refused by setAction at once with a
    // non-zero result, as is the empty host below; the same socket takes every attempt.
    for (int port : {0, 70000}) {
        socket.setRemotePort(port);
        EXPECT_NE(socket.setAction(DsSocket::kActionConnect), 0) << port;
    }
    socket.setRemoteHost(QString());
    socket.setRemotePort(80);
    EXPECT_NE(socket.setAction(DsSocket::kActionConnect), 0);
}

TEST(DsSocket, FullSendBufferFailsAndSendReadyFollowsWhenDrained)
{
    Peer peer;
    DsSocket socket;
    Events events;
    events.watch(socket);
    ASSERT_TRUE(connectTo(socket, peer));
    waitUntil([&] { return events.log.size() >= 2; }, 2000);
    socket.setSendBufferLimit(10);
    // 13 characters exceed the limit of 10, so the send is refused as a whole; the peer later
    // reads only "01234", showing none of these were queued.
    EXPECT_EQ(socket.send(u"0123456789ABC"_s), DsSocket::kErrorBufferFull);
    EXPECT_EQ(socket.send(u"01234"_s), 0);
    // The first SendReady followed the connect; a second must follow once the five accepted bytes
    // have gone out.
    ASSERT_TRUE(waitUntil([&] { return events.log.count(u"SendReady"_s) >= 2; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return peer.client->bytesAvailable() >= 5; }, 5000));
    EXPECT_EQ(peer.client->readAll(), QByteArray("01234"));
}

TEST(DsSocket, SendingIsRefusedWhenNotConnected)
{
    DsSocket socket;
    EXPECT_NE(socket.send(u"x"_s), 0);
}

TEST(DsSocket, OwnCloseStillSendsWhatWasQueued)
{
    Peer peer;
    DsSocket socket;
    ASSERT_TRUE(connectTo(socket, peer));
    const QString data(200000, u'q');
    // 200000 ASCII characters, which the peer must later count as 200000 bytes.
    ASSERT_EQ(socket.send(data), 0);
    // The close returns with data still queued; the socket leaves kStateConnected at once yet
    // keeps sending.
    socket.setAction(DsSocket::kActionClose);
    EXPECT_NE(socket.state(), DsSocket::kStateConnected);
    QByteArray received;
    // Reading inside the condition drains the peer as data comes, until it sees the connection
    // end; the read after it takes bytes that came with the end.
    ASSERT_TRUE(waitUntil([&] {
        received += peer.client->readAll();
        return peer.client->state() != QAbstractSocket::ConnectedState;
    }, 5000));
    received += peer.client->readAll();
    EXPECT_EQ(received.size(), 200000);
}

TEST(DsSocket, TestRunsNeverLookUpOrReachAnotherHost)
{
    DsSocket socket(nullptr, 3);
    Events events;
    events.watch(socket);
    // A host name rather than a dotted address; the test expects the connect to end in exactly one
    // Exception, with no Connect before it.
    socket.setRemoteHost(u"www.velquist.example"_s);
    socket.setRemotePort(80);
    socket.setAction(DsSocket::kActionConnect);
    ASSERT_TRUE(waitUntil([&] { return !events.log.isEmpty(); }, 5000));
    EXPECT_EQ(events.log, QStringList{u"Exception"_s});
    EXPECT_NE(socket.state(), DsSocket::kStateConnected);
}

TEST(DsSocket, RefusedHostOfAClosedOrReplacedConnectRaisesNothing)
{
    Peer peer;
    DsSocket socket;
    Events events;
    events.watch(socket);
    socket.setRemoteHost(u"www.velquist.example"_s);
    socket.setRemotePort(80);
    socket.setAction(DsSocket::kActionConnect);
    // Closing right after a connect to a host name; anything that connect would have raised must
    // be dropped, so nothing shows in the next 100 ms.
    socket.setAction(DsSocket::kActionClose);
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(events.log.isEmpty());

    // A new connect started at once must not take the old one's failure.
    socket.setAction(DsSocket::kActionConnect);
    // connectTo switches to a dotted address and starts yet another connect over the one begun
    // just above, so three connects come in turn; only the last may count, and the earlier
    // failures must not set connectFailed or raise Exception.
    ASSERT_TRUE(connectTo(socket, peer));
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(socket.connectFailed());
    EXPECT_FALSE(events.log.contains(u"Exception"_s));
    EXPECT_EQ(socket.state(), DsSocket::kStateConnected);
}

TEST(DsSocket, BodyAfterAHeaderLineComesAsBytesInOrder)
{
    // The body's first part is already buffered behind the header when line mode ends.
    struct Case {
        const char *name;
        bool switchInHandler;
        QByteArray firstPart;
        QByteArray secondPart;
    };
    // In the first case a "\n" follows "\x81"; if line mode were still on after the handler, that
    // would be cut off as a line. The other two cases hold no line end, so their first part sits
    // buffered as an unfinished line until the switch.
    const Case cases[] = {
        {"in the handler", true, QByteArray("\x81\n\x00\xffz", 5), "\x90tail\r\n"},
        {"later", false, QByteArray("\x81\x00\xffz", 4), "\x90tail\r\n"},
        {"later, nothing follows", false, QByteArray("\x81\x00\xffz", 4), ""},
    };
    for (const Case &c : cases) {
        Peer peer;
        DsSocket socket;
        socket.setLineMode(true);
        QStringList lines;
        QByteArray body;
        // Turning line mode off and byte receive on moves delivery from Receive to ReceiveBytes.
        const auto toBody = [&socket] {
            socket.setLineMode(false);
            socket.setByteReceive(true);
        };
        QObject::connect(&socket, &DsSocket::Receive, &socket, [&](int, const QString &line) {
            lines << line;
            if (c.switchInHandler)
                toBody();
        });
        QObject::connect(&socket, &DsSocket::ReceiveBytes, &socket,
                         [&](int, const QByteArray &bytes) { body += bytes; });
        ASSERT_TRUE(connectTo(socket, peer));
        peer.send("HTTP/1.0 200 OK\r\n" + c.firstPart);
        ASSERT_TRUE(waitUntil([&] { return !lines.isEmpty(); }, 5000)) << c.name;
        if (!c.switchInHandler) {
            // The pause lets the first part arrive and be buffered under line mode before the
            // switch.
            waitUntil([] { return false; }, 50);
            toBody();
        }
        // In the last case no further data arrives, so the buffered bytes must come out through
        // the switch alone.
        if (!c.secondPart.isEmpty())
            peer.send(c.secondPart);
        const QByteArray expected = c.firstPart + c.secondPart;
        EXPECT_TRUE(waitUntil([&] { return body.size() >= expected.size(); }, 5000)) << c.name;
        EXPECT_EQ(lines, QStringList{u"HTTP/1.0 200 OK\r\n"_s}) << c.name;
        EXPECT_EQ(body, expected) << c.name;
    }
}

TEST(DsSocket, DataArrivingDuringAHandlersWaitIsDeliveredAfterItReturns)
{
    Peer peer;
    DsSocket socket;
    socket.setLineMode(true);
    QStringList lines;
    int depth = 0;
    int deepest = 0;
    // depth counts handler calls running at this moment; deepest keeps the most that ever ran at
    // once.
    QObject::connect(&socket, &DsSocket::Receive, &socket, [&](int, const QString &line) {
        deepest = std::max(deepest, ++depth);
        lines << line;
        // Only the first line sends the reply and waits 400 ms inside the handler, during which
        // the reply reaches the socket.
        if (lines.size() == 1) {
            peer.send("reply\r\n");
            waitUntil([] { return false; }, 400);
        }
        --depth;
    });
    ASSERT_TRUE(connectTo(socket, peer));
    peer.send("ask\r\n");
    EXPECT_TRUE(waitUntil([&] { return lines.size() >= 2; }, 3000));
    EXPECT_EQ(lines, (QStringList{u"ask\r\n"_s, u"reply\r\n"_s}));
    // deepest of 1 means the reply was delivered only after the waiting handler returned, not
    // inside it.
    EXPECT_EQ(deepest, 1);
}

TEST(DsSocket, CloseAfterASlowSendStillDeliversEveryByte)
{
    Peer peer;
    DsSocket socket;
    ASSERT_TRUE(connectTo(socket, peer));
    // The peer takes 32 KB every 10 ms through small buffers, so the upload outlasts the flush
    // limit (at least 2.5 s against 1 s) while every step of it stays well inside, also when a
    // loaded machine holds the process up for a while between two steps.
    peer.client->setReadBufferSize(32 * 1024);
    peer.client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
    qint64 received = 0;
    QTimer reader;
    // At most 32 KB per 10 ms tick: 8 MiB need at least 256 ticks, about 2.56 s.
    QObject::connect(&reader, &QTimer::timeout, [&] { received += peer.client->read(32 * 1024).size(); });
    reader.start(10);
    socket.setFlushOnCloseMs(1000);
    // With a limit of 0 the 8 MiB send below must still be accepted, as asserted.
    socket.setSendBufferLimit(0);
    const qint64 total = 8 * 1024 * 1024;
    ASSERT_EQ(socket.send(QByteArray(total, 'u')), 0);
    socket.setAction(DsSocket::kActionClose);
    const qint64 closedAt = Platform::tickCount();
    EXPECT_TRUE(waitUntil([&] { return received == total; }, 60000));
    // More than flushOnCloseMs must have passed since the close, showing the upload really
    // outlasted the limit, so the full count proves no bytes were cut off at it.
    EXPECT_GT(Platform::tickCount() - closedAt, socket.flushOnCloseMs());
    EXPECT_EQ(received, total);
}

TEST(DsSocket, UnsentBytesCountWhatThePeerHasNotYetTaken)
{
    Peer peer;
    DsSocket socket;
    ASSERT_TRUE(connectTo(socket, peer));
    // A 1-byte read buffer keeps the peer from taking much, so data backs up behind the socket.
    peer.client->setReadBufferSize(1);
    socket.setSendBufferLimit(0);
    const qint64 total = 8 * 1024 * 1024;
    ASSERT_EQ(socket.send(QByteArray(total, 'q')), 0);
    waitUntil([] { return false; }, 200);
    // After 200 ms, part of the 8 MiB has left the socket's own write queue (bytesToWrite) without
    // reaching the peer, and bytesUnsent must count that part too.
    EXPECT_GT(socket.bytesUnsent(), socket.bytesToWrite());
    // In Qt a read buffer size of 0 means no limit, so the peer now reads freely.
    peer.client->setReadBufferSize(0);
    qint64 received = 0;
    EXPECT_TRUE(waitUntil([&] {
        received += peer.client->readAll().size();
        // Done only when every byte was read and bytesUnsent has fallen to 0.
        return received == total && socket.bytesUnsent() == 0;
    }, 10000));
    EXPECT_EQ(received, total);
}

// A Receive handler may wait in a nested event loop (a modal question) in which the connection is
// closed, or its DsSocket deleted: the connection is released only once the handler has returned
// to the signal's own code, which goes on using it; also when the peer's close is handled under
// the waiting handler.
TEST(DsSocket, AConnectionClosedUnderAWaitingHandlerIsReleasedAfterIt)
{
    // Four runs: the peer either stays or closes while the handler waits, and the socket is either
    // closed through setAction or deleted with deleteLater.
    for (const bool peerCloses : {false, true}) {
        for (const bool deleteSocket : {false, true}) {
            SCOPED_TRACE(testing::Message() << "peer closes " << peerCloses << ", socket deleted " << deleteSocket);
            Peer peer;
            auto *socket = new DsSocket;
            socket->setLineMode(true);
            ASSERT_TRUE(connectTo(*socket, peer));
            // The QPointer turns null once the connection object is destroyed, letting the test
            // see the release without keeping it alive; findChild shows it is a child of the
            // DsSocket.
            const QPointer<QTcpSocket> connection = socket->findChild<QTcpSocket *>();
            ASSERT_FALSE(connection.isNull());
            bool handled = false;
            QObject::connect(socket, &DsSocket::Receive, socket, [&, socket](int, const QString &) {
                // std::exchange marks the first call, so only that call opens the nested loop; any
                // later Receive returns at once.
                if (std::exchange(handled, true))
                    return;
                QEventLoop question;
                // Runs inside the nested loop, so the close or deletion happens while the handler
                // is still waiting.
                QTimer::singleShot(0, &question, [&, socket] {
                    if (deleteSocket)
                        socket->deleteLater();
                    else
                        socket->setAction(DsSocket::kActionClose);
                });
                QTimer::singleShot(100, &question, &QEventLoop::quit);
                question.exec();
                // When the nested loop ends the connection object must still exist, since the
                // signal's own code goes on using it.
                EXPECT_FALSE(connection.isNull()) << "released under the handler";
            });
            peer.send("line\n");
            if (peerCloses)
                peer.client->disconnectFromHost();
            // The release must then happen once the handler has returned.
            EXPECT_TRUE(waitUntil([&] { return handled && connection.isNull(); }, 10000));
            // With deleteLater the socket is already gone; otherwise the test deletes it here.
            if (!deleteSocket)
                delete socket;
        }
    }
}
