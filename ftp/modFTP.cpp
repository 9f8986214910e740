/*
 * One process-wide FTP conversation: a single State, the attached sockets and log in g_link, and
 * the time limits in g_intervals, all shared by every function here. attach must come first, since
 * sending and connecting do nothing without a control socket. Each line sent is queued as owed a
 * reply. Replies arriving through event callbacks consume those entries through replyOwner and
 * readReplyLine and set lastReplyCode. waitForReply and waitForDataClosed poll that state while
 * the event loop runs. The text helpers turn received bytes into session text and back, so names
 * that are not valid UTF-8 still go out as their original bytes.
 */
#include "ftp/modFTP.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QLocale>
#include <algorithm>
#include <QStringList>

#include "platform/AnsiCodec.h"
#include "platform/DsSocket.h"
#include "platform/EventLoop.h"
#include "platform/modDSSockLog.h"
#include "transport/modDSSockSocket.h"

using namespace Qt::StringLiterals;
using Platform::DsSocket;

namespace modFTP {
namespace {

// Read afresh on every poll of a wait, so a setIntervals call takes effect at the next check of a
// wait already running.
Intervals g_intervals;
// Empty until attach; detach clears it only for the same control socket, so one window cannot
// unhook another's link.
Link g_link;

bool controlUp()
{
    // False with no socket as well as in any socket state other than connected; every wait treats
    // that as an end.
    return g_link.control && g_link.control->state() == DsSocket::kStateConnected;
}

void log(const QString &text)
{
    if (g_link.log)
        g_link.log(text);
}

void sendLine(const QString &line)
{
    if (!g_link.control)
        return;
    // The owed entry goes in before the bytes leave, so a reply handled during SendData already
    // finds its owner. The verb is the first four characters upper-cased: "cwd /x" gives "CWD "
    // with its blank, the key canAnswer uses, and a bare "PWD" gives "PWD".
    state().owed.append({line.left(4).toUpper()});
    modDSSock::SendData(*g_link.control, wireText(line + u"\r\n"_s));
}

// Entries are only marked, never removed here; replyOwner drops them later once a reply cannot be
// theirs.
void giveUpOwed(State &s)
{
    for (OwedReply &owed : s.owed)
        owed.givenUp = true;
}

// A fresh connection starts in type A with nothing held back.
void resetConnection(State &s)
{
    s.currentVerb.clear();
    s.pendingCommand.clear();
    s.transferImage = false;
    s.currentTypeImage = false;
    s.requestedTypeImage = false;
    s.loggedIn = false;
    s.lastReplyCode = 0;
    s.utf8Announced = false;
    s.utf8 = false;
    s.openReplyCode = 0;
    s.dataClosedByServer = false;
    s.listingLines = 0;
    s.listingBytes = 0;
    s.bytesReceived = 0;
    // One entry with an empty verb, so the server's 120 or 220 greeting has an owner before any
    // command is sent.
    s.owed = {OwedReply{}};   // the greeting
    s.transfersEndWith250 = false;
}

int wholeSeconds(int ms)
{
    // Rounds up and is at least 1: 1500 ms gives 2, 1000 gives 1, 0 gives 1.
    return std::max(1, (ms + 999) / 1000);
}

bool allDigits(QStringView text)
{
    // Empty text counts as no digits, so an empty port or size field is refused.
    if (text.isEmpty())
        return false;
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

QString withoutLineEnd(const QString &line)
{
    qsizetype end = line.size();
    // Strips any trailing mix of CR and LF: "257 x\r\n" gives "257 x".
    while (end > 0 && (line[end - 1] == u'\n' || line[end - 1] == u'\r'))
        --end;
    return line.left(end);
}

} // namespace

void setIntervals(const Intervals &intervals)
{
    g_intervals = intervals;
}

Intervals intervals()
{
    return g_intervals;
}

State &state()
{
    // Created on first use and never reset as a whole; resetConnection clears only the
    // per-connection fields.
    static State s;
    return s;
}

void attach(const Link &link)
{
    g_link = link;
}

bool detach(const DsSocket *control)
{
    if (g_link.control != control)
        return false;
    g_link = Link{};
    return true;
}

void noteReplyLine()
{
    // Only the reply limit restarts; noteProgress also restarts the total limit through
    // dataMovedMs.
    state().lastProgressMs = Platform::tickCount();
}

void noteProgress()
{
    State &s = state();
    s.lastProgressMs = s.dataMovedMs = Platform::tickCount();
}

namespace {

QString connectFailure(int result, int timeoutMs)
{
    switch (result) {
    case modDSSock::kEmptyHost:
        return u"no host name"_s;
    case modDSSock::kConnectTimeout:
        return u"no connection within "_s + QString::number(wholeSeconds(timeoutMs)) + u" s"_s;
    default:
        return u"the connection was refused or the host cannot be reached"_s;
    }
}

} // namespace

bool FTPConnect(const QString &host, const QString &user, const QString &password, int timeoutMs,
                QString &failure)
{
    State &s = state();
    // Without a control socket this returns false and leaves `failure` untouched.
    if (!g_link.control)
        return false;
    DsSocket &control = *g_link.control;
    Platform::setBusyPointer(true);
    // The reset comes before connecting, so the greeting's owed entry exists when the first line
    // arrives. LF-ended line mode delivers each reply line separately.
    resetConnection(s);
    control.setLineMode(true);
    control.setEolChar('\n');
    s.ftpUserName = user;
    s.ftpPassword = password;
    const auto [name, port] = hostAndPort(host);
    bool loggedIn = false;
    // A port of 0 from hostAndPort skips the connect attempt entirely.
    const int result = port > 0 ? modDSSock::SocketConnect(control, port, name, wholeSeconds(timeoutMs))
                                : int(modDSSock::kConnectError);
    if (result == modDSSock::kConnected) {
        // A refusal (530) or a closed connection ends the wait before the time limit.
        Platform::waitUntil([&] { return s.loggedIn || !controlUp() || s.lastReplyCode >= 400; }, timeoutMs);
        loggedIn = s.loggedIn && controlUp();
        // An error reply wins over a closed socket, which wins over a plain time-out. A 530
        // therefore reports the server's own line.
        if (s.lastReplyCode >= 400)
            failure = s.lastReplyLine;
        else if (!controlUp())
            failure = u"the server closed the connection"_s;
        else if (!loggedIn)
            failure = u"no login within "_s + QString::number(wholeSeconds(timeoutMs)) + u" s"_s;
    } else {
        failure = port > 0 ? connectFailure(result, timeoutMs) : u"no usable port"_s;
    }
    // Any failure closes the socket and clears the login flags and reply code, so the next attempt
    // starts from a clean state.
    if (!loggedIn) {
        modDSSock::SocketDisconnect(control);
        s.ftpConnected = false;
        s.loggedIn = false;
        s.lastReplyCode = 0;
    }
    Platform::setBusyPointer(false);
    return loggedIn;
}

void SendFTPCommand(QString command, bool image)
{
    State &s = state();
    modDSSock::writeDebugLog(u"SendFTPCommand: "_s + command + u","_s
                             + (image ? u"-1"_s : u"0"_s));
    s.currentVerb = command.left(4).toUpper();
    // Cleared so that waitForReply waits for this command's reply and not an earlier one.
    s.lastReplyCode = 0;
    s.dataClosedByServer = false;
    noteProgress();
    // An unknown type (nullopt) differs from both true and false, so the TYPE is asked again. TYPE
    // and QUIT are exempt, so sending a TYPE never triggers another TYPE ahead of it.
    if (s.currentVerb != u"TYPE"_s && s.currentVerb != u"QUIT"_s && s.currentTypeImage != image) {
        s.currentTypeImage.reset();   // known again from the server's 2xx
        s.requestedTypeImage = image;
        s.pendingCommand = command;
        s.currentVerb = u"TYPE"_s;
        sendLine(image ? u"TYPE I"_s : u"TYPE A"_s);
        return;
    }
    // Commands with no data connection go out at once and leave nothing held.
    if (!isDataVerb(s.currentVerb)) {
        s.pendingCommand.clear();
        sendLine(command);
        return;
    }
    s.transferImage = image;
    // Any previous data connection is closed before the new PASV, so its leftover data cannot mix
    // with this transfer.
    CloseDataConnection();
    s.pendingCommand = command;
    s.currentVerb = u"PASV"_s;
    s.listingLines = 0;
    s.listingBytes = 0;
    s.bytesReceived = 0;
    if (g_link.data) {
        // ASCII transfers such as listings arrive line by line; image transfers arrive as raw
        // blocks.
        g_link.data->setLineMode(!image);
        g_link.data->setEolChar('\n');
    }
    sendLine(u"PASV"_s);
}

void sendHeldCommand()
{
    State &s = state();
    // From here a 250 ends the transfer as 226 does, not a folder change.
    s.currentVerb = s.pendingCommand.left(4).toUpper();
    // Both limits restart for the transfer now under way.
    noteProgress();
    sendLine(s.pendingCommand);
}

void sendCommandLine(const QString &line)
{
    sendLine(line);
}

std::optional<OwedReply> replyOwner(int code)
{
    State &s = state();
    // A transfer given up may have been cut without its final reply: a 250 ends it only on a
    // server seen to end transfers so, else it is the folder change after it.
    const auto lateFits = [&s, code](const OwedReply &owed) {
        // Example: owed is [LIST given up, "CWD "] and a 250 arrives. With transfersEndWith250
        // false the LIST entry is dropped and the CWD takes the 250; with it true, the LIST takes
        // it.
        return canAnswer(owed.verb, code) && !(isDataVerb(owed.verb) && code == 250 && !s.transfersEndWith250);
    };
    // Only given-up entries at the head are skipped. An entry still awaited that cannot take the
    // code yields nullopt, and nothing is removed.
    while (!s.owed.isEmpty() && s.owed.first().givenUp && !lateFits(s.owed.first()))
        s.owed.removeFirst();
    if (s.owed.isEmpty() || !canAnswer(s.owed.first().verb, code))
        return std::nullopt;
    // A 1xx leaves the entry in place, because its final reply is still to come.
    return code >= 100 && code <= 199 ? s.owed.first() : s.owed.takeFirst();
}

void withdrawHeldCommand()
{
    State &s = state();
    giveUpOwed(s);
    s.pendingCommand.clear();
    // A nonzero code ends waitForReply's wait at once, and it returns 998.
    s.lastReplyCode = kWithdrawn;
}

void CloseDataConnection()
{
    modDSSock::writeDebugLog(u"CloseDataConnection"_s);
    // Does nothing when no data socket is attached or it is already closed.
    if (g_link.data && g_link.data->isOpen())
        modDSSock::SocketDisconnect(*g_link.data);
}

namespace {

// Waits until `done`, the control connection is gone, or a limit passes: the reply limit since
// the last progress, or the total limit since the data last moved. False after a limit, with
// "Time out !" in the log.
bool waitWithinLimits(const std::function<bool()> &done)
{
    const State &s = state();
    const auto timedOut = [&s] {
        const qint64 now = Platform::tickCount();
        // With replyMs 40000: 40 s without a reply line, or 400 s since data last moved, even
        // while reply lines keep coming.
        return now - s.lastProgressMs >= g_intervals.replyMs
               || now - s.dataMovedMs >= qint64(g_intervals.replyMs) * kTotalReplyLimits;
    };
    const auto over = [&] { return done() || !controlUp() || timedOut(); };
    // Waits in one-second slices so the clock-based limits are checked again even when no event
    // arrives.
    while (!over())
        Platform::waitUntil(over, 1000);
    // Completion or a lost control socket counts as success even if a limit has also just passed.
    if (done() || !controlUp())
        return true;
    log(u"Time out !"_s);
    return false;
}

} // namespace

int waitForReply()
{
    State &s = state();
    if (!waitWithinLimits([&s] { return s.lastReplyCode != 0; })) {
        s.lastReplyCode = kTimedOut;
        // A time-out inside a multi-line reply would leave later lines out of step, so the control
        // connection is closed.
        if (std::exchange(s.openReplyCode, 0) != 0) {
            log(u"Connection closed: the server's reply did not end"_s);
            closeControl();
        }
    } else if (s.lastReplyCode == 0)
        s.lastReplyCode = 421;   // the control connection is gone
    if (s.lastReplyCode == kTimedOut)
        giveUpOwed(s);   // also an upload the server stopped taking
    // The code is returned and reset to 0 together, so the next wait starts fresh.
    return std::exchange(s.lastReplyCode, 0);
}

bool waitForDataClosed()
{
    // Some servers send the final reply but leave the data connection open: once no data has
    // come for the grace period, what came is all there is.
    const State &s = state();
    const qint64 replyAt = Platform::tickCount();
    const auto over = [&s, replyAt] {
        // Quiet time counts from the later of the call and the last data. With a 2000 ms grace and
        // data 500 ms after the call, the wait ends 2500 ms after the call.
        const qint64 quietSince = std::max(replyAt, s.dataMovedMs);
        return s.dataClosedByServer || !g_link.data || !g_link.data->isOpen() || !controlUp()
               || Platform::tickCount() - quietSince >= g_intervals.dataCloseGraceMs;
    };
    while (!over())
        Platform::waitUntil(over, 1000);
    // True after the grace period as well, as long as the control connection is still up.
    return controlUp();
}

void closeControl()
{
    State &s = state();
    if (g_link.control && g_link.control->isOpen())
        modDSSock::SocketDisconnect(*g_link.control);
    s.ftpConnected = false;
    s.loggedIn = false;
    s.openReplyCode = 0;
    // Owed entries are cleared before the callback, so late replies find no owner.
    s.owed.clear();
    CloseDataConnection();
    if (g_link.closed)
        g_link.closed();
}

// ---- The text of a session ----

namespace {

// Bytes above 127 of a line that is not UTF-8 stand for themselves as lone low surrogates, which
// no valid UTF-8 decodes to.
constexpr char16_t kStandInBase = 0xDC00;

bool isStandIn(const QString &text, qsizetype i)
{
    const char16_t ch = text[i].unicode();
    // Covers U+DC80 to U+DCFF, but not as the low half of a valid surrogate pair, which is a real
    // character.
    return ch >= kStandInBase + 0x80 && ch <= kStandInBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

} // namespace

namespace {

// UTF-8 where the bytes are valid UTF-8, else each byte above 127 as its stand-in.
QString decodedOrKept(QByteArrayView bytes)
{
    // Stateless, so nothing carries over between names. A leading byte order mark is kept as a
    // character instead of being dropped, so the name round-trips.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // The whole name falls back, so its valid multibyte parts also become one character per byte.
    // Byte 0xE9 becomes U+DCE9, and ASCII bytes stay as they are.
    QString kept;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        kept += QChar(char16_t(value < 0x80 ? value : kStandInBase + value));
    }
    return kept;
}

} // namespace

QString receivedText(const QString &bytesAsText)
{
    // In an 8-bit session the text is already what the user reads.
    if (!state().utf8)
        return bytesAsText;
    // A path's names may be in different encodings: each is read on its own ("/" is never part
    // of a UTF-8 sequence).
    const QByteArray bytes = Platform::toAnsi(bytesAsText);
    QString text;
    for (QByteArrayView rest = bytes;;) {
        const qsizetype slash = rest.indexOf('/');
        text += decodedOrKept(slash < 0 ? rest : rest.first(slash));
        // A trailing slash leaves an empty last name, which decodes to nothing, so the slash is
        // kept.
        if (slash < 0)
            return text;
        text += u'/';
        rest = rest.sliced(slash + 1);
    }
}

QString wireText(const QString &text)
{
    if (!state().utf8)
        return text;
    QByteArray bytes;
    qsizetype runStart = 0;
    // The loop runs one past the end so the last run of ordinary text is written out too. For
    // example, "a", U+DCE9, "b" gives the bytes 'a', 0xE9, 'b'.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isStandIn(text, i))
            continue;
        bytes += QStringView(text).sliced(runStart, i - runStart).toUtf8();
        if (i < text.size())
            bytes += char(text[i].unicode() - kStandInBase);
        runStart = i + 1;
    }
    return Platform::fromAnsi(bytes);
}

QString shownText(const QString &text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The test reads the unchanged input, and each lone surrogate is replaced by its byte's
        // code-page character.
        if (isStandIn(text, i))
            shown[i] = Platform::fromAnsi(QByteArray(1, char(text[i].unicode() - kStandInBase))).at(0);
    }
    return shown;
}

QString remoteFileName(const QString &localName)
{
    // In an 8-bit session the remote name is the file system's encoding of the local name, read
    // one character per byte.
    return state().utf8 ? localName : Platform::fromAnsi(QFile::encodeName(localName));
}

bool announcesUtf8(const QString &featureLine)
{
    // " utf8 " matches; "UTF8 ON" does not.
    return featureLine.trimmed().compare(u"UTF8"_s, Qt::CaseInsensitive) == 0;
}

// ---- Pure readers ----

bool isDataVerb(const QString &verb)
{
    static const QStringList verbs{u"RETR"_s, u"APPE"_s, u"LIST"_s, u"NLST"_s, u"STOR"_s, u"STOU"_s, u"DELE"_s};
    // Exact match, so callers must pass the upper-cased verb.
    return verbs.contains(verb);
}

bool canAnswer(const QString &verb, int code)
{
    // Any error code answers whatever command is owed.
    if (code >= 400)
        return true;
    if (isDataVerb(verb))
        return (code >= 100 && code <= 199) || code == 226 || code == 250;
    static const QHash<QString, QList<int>> positive{
        {QString(), {120, 220}}, {u"USER"_s, {230, 331, 332}}, {u"PASS"_s, {202, 230, 332}},
        {u"TYPE"_s, {200}}, {u"PASV"_s, {227}}, {u"CWD "_s, {250}}, {u"PWD"_s, {257}},
        {u"SIZE"_s, {213}}, {u"QUIT"_s, {221}}};
    const auto known = positive.constFind(verb);
    // A verb missing from the table takes any positive code: a NOOP owed a reply accepts 200.
    return known == positive.cend() || known->contains(code);
}

int replyCode(const QString &line)
{
    // Six digits at most: a longer run is no reply code and must not overflow.
    int code = 0;
    // "226 ok" gives 226, "123456789" gives 123456, and a line starting with a non-digit gives 0.
    for (qsizetype i = 0; i < line.size() && i < 6; ++i) {
        const QChar ch = line[i];
        if (ch < u'0' || ch > u'9')
            break;
        code = code * 10 + (ch.unicode() - u'0');
    }
    return code;
}

ReplyLine readReplyLine(const QString &line, int &openCode)
{
    const bool threeDigits = line.size() >= 3 && allDigits(QStringView(line).left(3));
    // A line of exactly three digits has no fourth character and counts as final: "220" closes or
    // is a reply.
    const QChar fourth = line.size() > 3 ? line[3] : QChar(u' ');
    // While a multi-line reply is open, only its own code followed by a blank closes it.
    // "211-more" or " UTF8" inside it are not final.
    if (openCode != 0) {
        if (threeDigits && line.left(3).toInt() == openCode && fourth == u' ') {
            const int code = std::exchange(openCode, 0);
            return {code, true};
        }
        return {openCode, false};
    }
    // "211-Features" opens a reply: openCode becomes 211 and the line is not final.
    if (threeDigits && fourth == u'-') {
        openCode = line.left(3).toInt();
        return {openCode, false};
    }
    // A line of fewer than three digits is taken whole: "22" gives code 22, final.
    return {replyCode(line), true};
}

std::optional<PassiveReply> parsePassiveReply(const QString &line)
{
    const qsizetype open = line.indexOf(u'(');
    const qsizetype comma = line.indexOf(u',');
    // A comma before the opening parenthesis rejects the line.
    if (open < 0 || comma < 0 || comma < open)
        return std::nullopt;
    const qsizetype close = line.indexOf(u')', open);
    if (close < 0)
        return std::nullopt;
    const QStringList fields = line.mid(open + 1, close - open - 1).split(u',');
    if (fields.size() != 6)
        return std::nullopt;
    QStringList address;
    for (int i = 0; i < 4; ++i)
        address << fields[i].trimmed();
    const QString high = fields[4].trimmed();
    const QString low = fields[5].trimmed();
    if (!allDigits(high) || !allDigits(low) || high.size() > 5 || low.size() > 5)
        return std::nullopt;
    return PassiveReply{address.join(u'.'), high.toInt() * 256 + low.toInt()};
}

std::optional<qint64> parseSizeReply(const QString &line)
{
    // mid(4) skips "213 "; the 18-digit cap keeps toLongLong in range: "213 4096\r\n" gives 4096.
    const QString number = withoutLineEnd(line).mid(4).trimmed();
    if (!allDigits(number) || number.size() > 18)
        return std::nullopt;
    return number.toLongLong();
}

QString getQuotedPath(const QString &reply)
{
    // A stray CR inside the reply ends the path: it must never reach a command line.
    QString text = withoutLineEnd(reply).mid(4);
    const auto lineEnd = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    text.truncate(lineEnd - text.cbegin());
    // Unquoted: "257 /pub is current" gives "/pub".
    if (!text.startsWith(u'"'))
        return text.section(u' ', 0, 0);
    QString path;
    // The quoted form "/a ""b""" gives /a "b"; the path ends at the first single quote.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            path += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'"') {
            path += u'"';
            ++i;
        } else {
            break;
        }
    }
    return path;
}

bool isModeString(const QString &field)
{
    if (field.size() != 10 && field.size() != 11)
        return false;
    if (!QStringView(u"-dlbcps").contains(field[0]))
        return false;
    for (int i = 1; i < 10; ++i) {
        if (!QStringView(u"rwxsStT-").contains(field[i]))
            return false;
    }
    // Ten characters, or eleven when the last is one of "+", "." or "@".
    return field.size() == 10 || QStringView(u"+.@").contains(field[10]);
}

std::optional<RemoteEntry> parseListingLine(const QString &line)
{
    // mode links owner group size month day time-or-year, one blank, then the name: the rest of
    // the line, blanks and all, leading ones too.
    const QString text = withoutLineEnd(line);
    QStringList fields;
    qsizetype at = 0;
    // A line with fewer than eight blank-ended fields is not a listing entry.
    while (fields.size() < 8) {
        while (at < text.size() && text[at] == u' ')
            ++at;
        const qsizetype end = text.indexOf(u' ', at);
        if (end < 0)
            return std::nullopt;
        fields << text.mid(at, end - at);
        at = end;
    }
    // The loop leaves `at` on the blank after the eighth field; exactly one blank is skipped, so a
    // name may start with blanks.
    ++at;
    // A link's "name -> target" names no file of its own.
    if (at == text.size() || !isModeString(fields[0]) || fields[0].startsWith(u'l'))
        return std::nullopt;
    RemoteEntry entry;
    entry.folder = fields[0].startsWith(u'd');
    entry.name = text.mid(at);
    entry.size = fields[4];
    entry.date = fields[5] + u' ' + fields[6] + u' ' + fields[7];
    return entry;
}

namespace {

bool isRelative(const QString &path)
{
    return !path.isEmpty() && !path.startsWith(u'/');
}

QStringList segments(const QString &path)
{
    // Empty parts and "." are dropped: "/a//./b" gives a and b.
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(u"."_s);
    return parts;
}

} // namespace

QString getUpDir(const QString &fullPath)
{
    QString path = fullPath;
    if (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    // The root stays the root: "/" chops to "", finds no slash and gives "/".
    return slash < 0 ? u"/"_s : path.left(slash + 1);
}

QString remoteParent(const QString &folder)
{
    return isRelative(folder) ? resolveRemotePath(folder, u".."_s) : getUpDir(folder);
}

QString resolveRemotePath(const QString &current, const QString &typed)
{
    if (typed.isEmpty())
        return typed;
    // The result is relative only when both the typed path and the current folder are relative.
    const bool relative = !typed.startsWith(u'/') && isRelative(current);
    const QString joined = typed.startsWith(u'/') ? typed : current + u'/' + typed;
    QStringList parts;
    for (const QString &part : segments(joined)) {
        // In an absolute path a ".." at the root is dropped: "/a" with "../../b" gives "/b".
        // Relative: "docs" with "../../x" gives "../x".
        if (part != u".."_s)
            parts << part;
        else if (!parts.isEmpty() && parts.last() != u".."_s)
            parts.removeLast();
        else if (relative)
            parts << part;   // above the login folder
    }
    if (relative)
        return parts.isEmpty() ? u"."_s : parts.join(u'/');
    return u'/' + parts.join(u'/');
}

QString routeBetween(const QString &from, const QString &to)
{
    if (!isRelative(from) || !isRelative(to))
        return to;
    const QStringList start = segments(from);
    const QStringList end = segments(to);
    qsizetype common = 0;
    // "docs/images" to "docs/css" shares one part and gives "../css"; the same folder gives ".".
    while (common < start.size() && common < end.size() && start[common] == end[common])
        ++common;
    QStringList route;
    for (qsizetype i = common; i < start.size(); ++i)
        route << u".."_s;
    route += end.mid(common);
    return route.isEmpty() ? u"."_s : route.join(u'/');
}

QString joinRemote(const QString &folder, const QString &name)
{
    if (folder == u"."_s)
        return name;
    // "/" with "x" gives "/x", not "//x".
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

QString remoteKind(const RemoteEntry &entry)
{
    if (entry.folder)
        return u"Folder"_s;
    return entry.name.contains(u".htm"_s) ? u"HTML File"_s : u"File"_s;
}

QString remoteSizeText(const QString &sizeField)
{
    bool ok = false;
    const qlonglong size = sizeField.toLongLong(&ok);
    // Grouping follows the default QLocale.
    return QLocale().toString(ok ? size : 0) + u" Bytes"_s;
}

std::pair<QString, int> hostAndPort(const QString &hostField)
{
    const QString host = hostField.trimmed();
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon < 0)
        return {host, 21};
    const QString port = host.mid(colon + 1);
    // "host:2121" gives 2121; "host:" or "host:99999" gives 0.
    const int number = allDigits(port) && port.size() <= 5 ? port.toInt() : 0;
    return {host.left(colon), number <= 65535 ? number : 0};
}

QString localSizeText(qint64 bytes)
{
    // Integer division: 2047 gives 1, so "1KB"; 2048 gives "2KB".
    const qint64 kb = bytes / 1024;
    return kb <= 1 ? u"1KB"_s : QString::number(kb) + u"KB"_s;
}

QString generalDate(const QDateTime &when)
{
    // At exactly midnight only the date shows, in the system's short format.
    if (when.time() == QTime(0, 0))
        return QLocale::system().toString(when.date(), QLocale::ShortFormat);
    return modDSSock::generalDateTimeText(when);
}

} // namespace modFTP
