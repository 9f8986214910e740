/*
 * Serves FTP on a loopback control port. Each new control connection replaces the one before, its
 * input is cut into CRLF lines, and every line goes through onCommand, handle and act. Those
 * either queue the line behind a late verb, drop it, or answer it from the scripted replies or the
 * built-in verbs. PASV opens a fresh data listener whose accepted socket becomes m_data, and LIST
 * and STOR work only on that socket, so a client must send PASV and connect before each transfer.
 * An upload builds up in m_storeBytes while m_storing is set, and lands in stored by remote path
 * at most once per STOR, in finishStore.
 */
#include "FakeFtpServer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/EventLoop.h"

using namespace Qt::StringLiterals;

namespace TestSupport {

FakeFtpServer::FakeFtpServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, which port() then reports; a failed listen is
    // recorded in the test but construction goes on.
    EXPECT_TRUE(m_control.listen(QHostAddress::LocalHost, 0));
    connect(&m_control, &QTcpServer::newConnection, this, &FakeFtpServer::onControlConnection);
}

bool FakeFtpServer::waitForCommands(int count, int timeoutMs)
{
    // commands counts lines from every connection, so a reconnect does not start the count again.
    return Platform::waitUntil([&] { return commands.size() >= count; }, timeoutMs);
}

int FakeFtpServer::storCount() const
{
    int count = 0;
    // Only lines that begin with upper-case "STOR " count, although act also serves "stor" because
    // handle upper-cases the verb.
    for (const QString &command : commands)
        count += command.startsWith(u"STOR "_s) ? 1 : 0;
    return count;
}

void FakeFtpServer::onControlConnection()
{
    // A second connection aborts the first and resets every per-connection state, cwd included, so
    // each login starts in home as type A.
    QTcpSocket *client = m_control.nextPendingConnection();
    if (m_client)
        m_client->abort();
    m_client = client;
    m_pendingInput.clear();
    m_answeringLate = false;
    m_waitingLines.clear();
    cwd = home;
    m_type = u'A';
    connect(client, &QTcpSocket::readyRead, this, [this, client] {
        // The old socket's signals stay connected, so its late bytes are ignored here.
        if (client != m_client)
            return;
        m_pendingInput += client->readAll();
        // Only complete CRLF lines are taken and a partial line waits for the next read; for
        // example "USER web\r\nPA" yields "USER web" and keeps "PA".
        for (qsizetype end; (end = m_pendingInput.indexOf("\r\n")) >= 0;) {
            const QByteArray bytes = m_pendingInput.left(end);
            m_pendingInput.remove(0, end + 2);
            commandBytes << bytes;
            const QString line = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
            onCommand(line);
            // A line may close or replace the connection; then the lines still buffered are left
            // unread.
            if (client != m_client)
                return;
        }
    });
    // The greeting goes out as soon as the connection is accepted, before any command.
    client->write(greeting);
}

void FakeFtpServer::answer(const QByteArray &reply)
{
    // With no client, a reply is dropped.
    if (m_client)
        m_client->write(reply);
}

// A relative path is joined to cwd, "." is dropped, and ".." above the root stays at the root. For
// example, cwd "/a/b" and "../c/./d" give a, b, .., c, ., d, which becomes "/a/c/d". An empty path
// gives cwd, and "/" gives "/".
QString FakeFtpServer::absolute(const QString &path) const
{
    QStringList parts;
    for (const QString &part : (path.startsWith(u'/') ? path : cwd + u'/' + path).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".."_s && !parts.isEmpty())
            parts.removeLast();
        else if (part != u"."_s && part != u".."_s)
            parts << part;
    }
    return u'/' + parts.join(u'/');
}

void FakeFtpServer::onCommand(const QString &line)
{
    // Every line is logged before any fault applies, even one that is never answered.
    commands << line;
    if (m_answeringLate)
        m_waitingLines << line;
    else
        handle(line);
}

void FakeFtpServer::handle(const QString &line)
{
    // The argument is everything after the first blank, so "CWD my folder" names "my folder". The
    // verb is upper-cased, so closeControlOn, silentVerbs, lateVerbs and replies match only when
    // they are keyed in upper case.
    const QString verb = line.section(u' ', 0, 0).toUpper();
    const QString argument = line.section(u' ', 1);
    if (verb == closeControlOn) {
        m_client->disconnectFromHost();
        return;
    }
    if (silentVerbs.contains(verb))
        return;
    if (lateVerbs.contains(verb)) {
        m_answeringLate = true;
        // The timer carries the client it was asked on, so a reconnect in the meantime drops the
        // reply. After act, the queued lines are replayed in order until one of them is late in
        // turn.
        QTimer::singleShot(lateVerbs.value(verb), this, [this, verb, argument, client = m_client] {
            if (!client || client != m_client)
                return;
            act(verb, argument);
            m_answeringLate = false;
            while (!m_answeringLate && !m_waitingLines.isEmpty() && client == m_client)
                handle(m_waitingLines.takeFirst());
        });
        return;
    }
    act(verb, argument);
}

void FakeFtpServer::act(const QString &verb, const QString &argument)
{
    // The timer is a child of the client socket and dies with it. It sends "250-" continuation
    // lines and never a final line; with endlessReplyForMs 200, about four lines go out.
    if (verb == endlessReplyOn) {
        auto *lines = new QTimer(m_client);
        const qint64 until = Platform::tickCount() + endlessReplyForMs;
        connect(lines, &QTimer::timeout, this, [this, lines, until, client = m_client] {
            if (client == m_client)   // only on the connection that asked
                answer("250-Still working\r\n");
            if (Platform::tickCount() >= until || client != m_client)
                lines->deleteLater();
        });
        lines->start(50);
        return;
    }
    // Scripted replies replace every built-in answer, but endlessReplyOn is checked before them.
    if (replies.contains(verb)) {
        answer(replies.value(verb));
        return;
    }
    if (verb == u"USER"_s)
        answer("331 Password required\r\n");
    else if (verb == u"PASS"_s)
        answer(argument == password ? "230 Logged in\r\n" : "530 Login incorrect\r\n");
    else if (verb == u"TYPE"_s) {
        // Any argument other than exactly "I" counts as ASCII, "L 8" included.
        m_type = argument == u"I"_s ? u'I' : u'A';
        answer(m_type == u'I' ? "200 Type set to: Binary.\r\n" : "200 Type set to: ASCII.\r\n");
    }
    else if (verb == u"CWD"_s) {
        // The target must appear in folders in its absolute form; CWD with no argument stays where
        // it is.
        const QString target = argument.isEmpty() ? cwd : absolute(argument);
        if (folders.contains(target)) {
            cwd = target;
            answer("250 Folder changed\r\n");
        } else {
            answer("550 No such folder\r\n");
        }
    } else if (verb == u"PWD"_s)
        answer("257 \"" + (utf8 ? cwd.toUtf8() : cwd.toLatin1()) + "\" is the current folder.\r\n");
    else if (verb == u"FEAT"_s && utf8)
        answer("211-Features:\r\n MDTM\r\n UTF8\r\n211 End\r\n");
    else if (verb == u"OPTS"_s && utf8)
        answer("200 UTF8 set to on\r\n");
    else if (verb == u"PASV"_s)
        openPassive();
    else if (verb == u"LIST"_s)
        startList(listedPath(argument));
    else if (verb == u"STOR"_s)
        startStore(absolute(argument));
    else if (verb == u"SIZE"_s) {
        // SIZE knows only uploaded files; listings carry no sizes here.
        const QString path = absolute(argument);
        answer(stored.contains(path) ? "213 " + QByteArray::number(stored.value(path).size()) + "\r\n"
                                     : QByteArray("550 No such file\r\n"));
    }
    else if (verb == u"QUIT"_s) {
        answer("221 Goodbye\r\n");
        m_client->disconnectFromHost();
    } else
        answer("502 Not implemented\r\n");
}

void FakeFtpServer::openPassive()
{
    // Only the latest PASV's port accepts, and each socket it accepts replaces m_data.
    dropData();
    delete m_dataListener;
    m_dataListener = new QTcpServer(this);
    EXPECT_TRUE(m_dataListener->listen(QHostAddress::LocalHost, 0));
    connect(m_dataListener, &QTcpServer::newConnection, this, [this, listener = m_dataListener] {
        dropData();
        m_data = listener->nextPendingConnection();
        // Re-parenting keeps the socket alive when the next PASV deletes this listener.
        m_data->setParent(this);   // outlives its listener
    });
    const quint16 port = m_dataListener->serverPort();
    // The port goes as its high and low byte; for example, 2121 is sent as 8,73 because 8*256+73 =
    // 2121.
    answer("227 Entering Passive Mode (" + passiveAddress + ',' + QByteArray::number(port / 256) + ','
           + QByteArray::number(port % 256) + ").\r\n");
}

// The old data connection goes without raising anything more here.
void FakeFtpServer::dropData()
{
    if (!m_data)
        return;
    // Cutting its signals to this object keeps the dropped socket's disconnected from running
    // finishStore for a transfer it no longer belongs to.
    m_data->disconnect(this);
    m_data->abort();
    m_data->deleteLater();
    m_data = nullptr;
}

// The path a LIST lists; as patterns, the first folder one of them matches, else none.
QString FakeFtpServer::listedPath(const QString &argument) const
{
    // No argument lists cwd. As patterns, each word is resolved against cwd before it is matched,
    // and QSet order decides which of several matching folders wins. No match gives an empty path,
    // which startList sends as an empty listing.
    if (argument.isEmpty())
        return cwd;
    if (!listArgumentIsPattern)
        return absolute(argument);
    for (const QString &word : argument.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(absolute(word)));
        for (const QString &folder : folders) {
            if (pattern.match(folder).hasMatch())
                return folder;
        }
    }
    return {};
}

void FakeFtpServer::startList(const QString &folder)
{
    if (!m_data) {
        answer("425 No data connection\r\n");
        return;
    }
    // A stored file without a listing of its own lists as itself.
    const bool storedFile = stored.contains(folder) && !listings.contains(folder);
    // A stored file is refused as a listing only when listsOneName is off.
    if (storedFile && !listsOneName) {
        answer("550 Not a folder\r\n");
        return;
    }
    answer("150 Here comes the listing\r\n");
    const auto fileLine = [this](const QString &path) -> QByteArray {
        const QString fileName = path.section(u'/', -1);
        return "-rw-r--r-- 1 o g " + QByteArray::number(stored.value(path).size()) + " Dec 8 18:57 "
               + (utf8 ? fileName.toUtf8() : fileName.toLatin1()) + "\r\n";
    };
    if (storedFile) {
        m_data->write(fileLine(folder));
    } else {
        // A folder lists its own lines, then the files uploaded into it.
        QByteArray lines = listings.value(folder);
        for (const QString &path : stored.keys()) {
            // Only files directly in the folder are listed: "/pub/a.txt" has parent "/pub", but
            // "/pub/sub/b" does not. Files at the root have an empty parent, so "/" is compared as
            // "".
            if (!folder.isEmpty() && path.left(path.lastIndexOf(u'/')) == (folder == u"/"_s ? QString() : folder))
                lines += fileLine(path);
        }
        m_data->write(lines);
    }
    // Closing the data connection marks the end of the listing; the final reply is still sent
    // after it.
    if (!keepListingOpen)
        m_data->disconnectFromHost();
    if (sendListingReply)
        answer(transferEndReply);
}

void FakeFtpServer::startStore(const QString &path)
{
    if (!m_data) {
        answer("425 No data connection\r\n");
        return;
    }
    // Each STOR resets the upload state, so the previous upload's bytes and cut do not carry over.
    m_storePath = path;
    m_storeBytes.clear();
    m_storing = true;
    m_replySent = false;
    QTcpSocket *data = m_data;
    // A tiny read buffer and a 4096-byte receive buffer make unread bytes back up, so the sender
    // stalls instead of pushing the whole upload into memory.
    if (stopReadingData || readBytesPer50Ms > 0) {
        data->setReadBufferSize(stopReadingData ? 1 : readBytesPer50Ms);
        data->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    }
    // Each tick takes at most readBytesPer50Ms; at 1000 that is about 20000 bytes a second. It
    // finishes once the peer is gone and nothing is left to read.
    if (readBytesPer50Ms > 0) {
        auto *pace = new QTimer(data);
        connect(pace, &QTimer::timeout, data, [this, data] {
            m_storeBytes += data->read(readBytesPer50Ms);
            if (data->state() != QAbstractSocket::ConnectedState && data->bytesAvailable() == 0)
                finishStore();
        });
        pace->start(50);
    }
    // Shared by the socket's signals; the pause's timer holds it weakly.
    auto take = std::make_shared<std::function<void()>>();
    auto paused = std::make_shared<bool>(false);
    *take = [this, data, paused, again = std::weak_ptr(take)] {
        // take stands aside when another path reads the data, when a newer PASV replaced this
        // socket, or during a pause.
        if (stopReadingData || readBytesPer50Ms > 0 || data != m_data || *paused)
            return;
        m_storeBytes += data->readAll();
        // The pause happens once per setting, because the threshold is cleared. When it ends, the
        // buffer is unlimited again and take collects what arrived meanwhile.
        if (pauseReadingAfterBytes >= 0 && m_storeBytes.size() >= pauseReadingAfterBytes) {
            pauseReadingAfterBytes = -1;
            *paused = true;
            data->setReadBufferSize(1);
            QTimer::singleShot(pauseReadingForMs, data, [data, paused, again] {
                *paused = false;
                data->setReadBufferSize(0);
                if (const auto resume = again.lock())
                    (*resume)();
            });
            return;
        }
        // The extra reply is sent once per STOR, after the first bytes arrive.
        if (!replyDuringUpload.isEmpty() && !m_replySent && !m_storeBytes.isEmpty()) {
            m_replySent = true;
            answer(replyDuringUpload);
        }
        // Clearing m_storing means a cut upload never lands in stored and gets no 226. One readAll
        // can already take more than closeDataAfterBytes.
        if (m_storing && closeDataAfterBytes >= 0 && m_storeBytes.size() >= closeDataAfterBytes) {
            // The reply goes first, so it is waiting when the client finds the connection gone;
            // nothing more is read, so a large upload cannot all leave before the cut.
            m_storing = false;
            *paused = true;
            data->setReadBufferSize(1);
            answer(cutReply);
            QTimer::singleShot(50, data, [data] { data->abort(); });
        }
    };
    connect(data, &QTcpSocket::readyRead, this, [take] { (*take)(); });
    // On close, the rest is drained, and the upload finishes unless the paced reader or a pause is
    // in charge of the socket.
    connect(data, &QTcpSocket::disconnected, this, [this, take, paused] {
        (*take)();
        if (readBytesPer50Ms == 0 && !*paused)
            finishStore();
    });
    // Bytes that came before STOR was answered are taken at once. If the peer has already closed,
    // disconnected will not fire again, so the upload finishes here.
    answer("150 Ok to send data\r\n");
    (*take)();
    if (data->state() != QAbstractSocket::ConnectedState && !*paused)
        finishStore();
}

void FakeFtpServer::finishStore()
{
    if (!m_storing)
        return;
    m_storing = false;
    // keepAtMost cuts what is kept but not the reply; for example, 25 bytes with keepAtMost 10
    // keep the first 10 and still answer 226.
    stored.insert(m_storePath, keepAtMost >= 0 ? m_storeBytes.left(keepAtMost) : m_storeBytes);
    storedInType.insert(m_storePath, m_type);
    // The file is stored at once; only the final reply waits.
    if (storReplyDelayMs > 0)
        QTimer::singleShot(storReplyDelayMs, this, [this] { answer(transferEndReply); });
    else
        answer(transferEndReply);
}

} // namespace TestSupport
