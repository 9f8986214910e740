/*
 * Reads files whole or line by line, and writes them whole through a temporary copy beside the
 * target; text is turned to and from bytes by fromAnsi and toAnsi. An atomic write first clears
 * the thread's last failure, then checks the target and its folder, opens the temporary copy, sets
 * permissions, writes, syncs and moves it over the target. Each early exit hands failWrite a
 * reason, which writeFailureText falls back on. Line reading sends fixed-size chunks through a
 * LineCutter, and forEachLine and readLines are layered on forEachByteLine.
 */
#include "platform/TextFile.h"

#include "platform/AnsiCodec.h"
#include "platform/LineCutter.h"
#include "platform/WriteSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Platform {
namespace {

// Read size for line reading; a line may cross a chunk boundary, and LineCutter joins its pieces.
constexpr qint64 kReadChunk = 256 * 1024;

} // namespace

std::optional<QByteArray> readBinaryFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> readTextFile(const QString &path)
{
    const auto bytes = readBinaryFile(path);
    if (!bytes)
        return std::nullopt;
    return fromAnsi(*bytes);
}

void setWriteFailureHook(WriteFailureHook hook)
{
    writeFailureHook() = std::move(hook);
}

QString writeFailureText(const QString &path)
{
    const QFileInfo info(path);
    // A file that can not be read first is not written either.
    QString reason = info.isDir()                            ? QStringLiteral("a folder has its name")
                     : info.exists() && !info.isReadable()  ? QStringLiteral("it can not be read")
                     : !QDir(info.absolutePath()).exists() ? QStringLiteral("its folder is missing")
                                                            : lastWriteFailure();
    if (reason.isEmpty())
        reason = QStringLiteral("the reason is not known");
    return QStringLiteral("The file ") + path + QStringLiteral(" could not be written: ") + reason + u'.';
}

bool writeBinaryFileAtomically(const QString &path, const QByteArray &bytes,
                               std::optional<QFileDevice::Permissions> mode)
{
    // Cleared first, so that a reason reported afterwards belongs to this write and a successful
    // write leaves none.
    forgetWriteFailure();
    if (path.isEmpty())
        return failWrite(QStringLiteral("it has no name"));
    // The checks, the temporary copy and the move all use finalTarget's result, not the path as
    // given.
    const QString target = finalTarget(path);
    const QFileInfo existing(target);
    if (existing.isDir())
        return failWrite(QStringLiteral("a folder has its name"));
    if (isReadOnly(target))
        return failWrite(readOnlyReason());
    // Said as opening the temporary copy in it would say it, whoever runs the program.
    if (isReadOnly(existing.absolutePath()))
        return failWrite(folderNotWritableReason(QStringLiteral("Permission denied")));
    QFile file;
    if (!openTemp(target, file))
        return failWrite(folderNotWritableReason(file.errorString()));
    // An explicit mode wins; otherwise an existing file's permissions carry over; a new file
    // without a mode keeps the temporary copy's own.
    const std::optional<QFileDevice::Permissions> permissions =
        mode ? mode : existing.exists() ? std::optional(existing.permissions()) : std::nullopt;
    // The permissions come before the bytes: an owner-only file is never readable by others.
    const bool failedByTest = writeFailureHook() && writeFailureHook()(path);
    // The && chain stops at the first failing step, so no bytes go in if the permissions could not
    // be set.
    const bool written = !failedByTest && (!permissions || file.setPermissions(*permissions))
                         && file.write(bytes) == bytes.size() && syncToDisk(file);
    // Taken before close, which may change the error string.
    const QString writeError = failedByTest ? kDiskFullError : file.errorString();
    file.close();
    // On either failure the temporary copy is removed and the old file stays as it was.
    if (!written || !moveOver(file.fileName(), target)) {
        file.remove();
        return failWrite(written ? QStringLiteral("it could not take the place of the old file")
                                 : writingFailedReason(writeError));
    }
    syncFolderOf(target);
    return true;
}

bool writeTextFileAtomically(const QString &path, const QString &text)
{
    return writeBinaryFileAtomically(path, toAnsi(text));
}

bool appendTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = toAnsi(text);
    return file.write(bytes) == bytes.size();
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one line end: for "a\r\nb", i skips from 1 to 2 and start becomes 3,
        // giving "a" and "b"; "a\n\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A trailing line end leaves start equal to n, so no empty last line is added.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

LineReading forEachByteLine(const QString &path, const std::function<bool(QByteArrayView)> &onLine)
{
    LineReading reading;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return reading;
    LineCutter cutter(onLine, reading.skippedLines);
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    bool stopped = false;
    qint64 got = 0;
    while (!stopped && (got = file.read(chunk.data(), kReadChunk)) > 0)
        stopped = !cutter.take(QByteArrayView(chunk.constData(), got));
    // A read of -1, or a read error, makes the file unreadable; stopping through onLine still
    // counts as readable.
    reading.readable = stopped || (got == 0 && file.error() == QFileDevice::NoError);
    // Only a reading that reached the end hands over a last line without a line end.
    if (!stopped && reading.readable)
        cutter.finish();
    return reading;
}

LineReading forEachLine(const QString &path, const std::function<bool(const QString &)> &onLine)
{
    // fromRawData wraps the view without copying, so it is valid only during this callback.
    return forEachByteLine(path, [&onLine](QByteArrayView line) { return onLine(fromAnsi(QByteArray::fromRawData(line.data(), line.size()))); });
}

std::optional<QStringList> readLines(const QString &path)
{
    QList<qint64> skippedLines;
    return readLines(path, skippedLines);
}

std::optional<QStringList> readLines(const QString &path, QList<qint64> &skippedLines)
{
    QStringList lines;
    const LineReading reading = forEachLine(path, [&lines](const QString &line) {
        lines.append(line);
        return true;
    });
    // Filled even when the file turns out unreadable.
    skippedLines = reading.skippedLines;
    if (!reading.readable)
        return std::nullopt;
    return lines;
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace Platform
