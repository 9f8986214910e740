/*
 * Helpers that write files so that a target is replaced whole or not at all. Temporary names are
 * built from the target, a dot, six random letters or digits and a fixed suffix. syncToDisk
 * flushes and, on Unix, fsyncs a file, and syncFolderOf does the same for its folder; moveOver
 * renames one file over another. putSynced chains these steps: it writes and syncs "<path>.vqnew",
 * renames it over the path and syncs the folder. Why a write failed is kept per thread; the
 * read-only and kill-point hooks are process-wide statics that tests set.
 */
#include "platform/WriteSteps.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Platform {
namespace {

// The length of the random part of a temporary name; openTemp builds names with it, isTempName
// expects it and longestTempSuffix counts it.
constexpr qsizetype kTempRandomLength = 6;

// Writes the file whole as a new file and flushes it to disk; false leaves no file of its own
// (and whatever stood under the name as it was).
bool writeSynced(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // createNew opens with NewOnly, so a file already standing at the path makes this fail without
    // touching that file.
    if (!createNew(file))
        return false;
    // A short write counts as failure, and the && skips the sync after one.
    const bool written = file.write(bytes) == bytes.size() && syncToDisk(file);
    file.close();
    // The file is removed only after it is closed, so only this call's own partial file goes.
    if (!written)
        file.remove();
    return written;
}

// A regular file, not a link to elsewhere.
bool isRegularFile(const QString &path)
{
    const QFileInfo info(path);
    // isFile alone follows links, so a link to a regular file would pass without the isSymLink
    // test.
    return !info.isSymLink() && info.isFile();
}

} // namespace

qsizetype longestTempSuffix()
{
    // One for the dot, plus 6 random characters, plus ".vqtmp" gives 13, which is longer than
    // ".vqnew", ".vqold" (6 each) and ".vqjournal" (10).
    return std::max({1 + kTempRandomLength + kTempSuffix.size(), kNewSuffix.size(), kOldSuffix.size(),
                     kJournalSuffix.size()});
}

QString randomLettersAndDigits(qsizetype length)
{
    static const QLatin1StringView kAlphabet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text += QLatin1Char(kAlphabet.at(QRandomGenerator::global()->bounded(static_cast<int>(kAlphabet.size()))));
    return text;
}

bool isLetterOrDigit(QChar ch)
{
    // isLetterOrNumber alone accepts non-ASCII letters and digits; the < 128 test keeps to the
    // ASCII set that randomLettersAndDigits draws from.
    return ch.unicode() < 128 && ch.isLetterOrNumber();
}

bool isTempName(const QString &name)
{
    // For "a.txt.Ab12cD.vqtmp" (18 characters), randomStart is 18 - 6 - 6 = 6, and name[5] is the
    // dot. A value below 2 rejects names with no target character before that dot, and it also
    // keeps the index from going negative.
    const qsizetype randomStart = name.size() - kTempSuffix.size() - kTempRandomLength;
    if (!name.endsWith(kTempSuffix) || randomStart < 2 || name.at(randomStart - 1) != QLatin1Char('.'))
        return false;
    const QStringView random = QStringView(name).mid(randomStart, kTempRandomLength);
    return std::all_of(random.begin(), random.end(), isLetterOrDigit);
}

bool openTemp(const QString &target, QFile &file)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(target + QLatin1Char('.') + randomLettersAndDigits(kTempRandomLength) + kTempSuffix);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // A failed open on a name that exists is a clash, so another random name is tried; any
        // other failure, such as a folder that can't be written, ends at once.
        if (file.exists())
            continue;
        return false;
    }
    return false;
}

QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    // Follows a chain of links for at most 32 hops; a chain still ending on a link after that,
    // such as a loop, gives back the path unchanged.
    for (int depth = 0; depth < 32 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    // flush only hands Qt's buffer to the system; fsync asks the system to put it on the disk.
    // Other platforms get the flush alone.
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

bool moveOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    // Syncing the folder makes the rename itself durable. Failing to open or sync the folder is
    // ignored.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#else
    Q_UNUSED(path);
#endif
}

bool createNew(QFile &file)
{
    killPoint(file.fileName());
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool putSynced(const QString &path, const QByteArray &bytes)
{
    // A stale "<path>.vqnew" left by an earlier run makes createNew fail, and then nothing is
    // written.
    const QString copy = path + kNewSuffix;
    if (!writeSynced(copy, bytes))
        return false;
    // A test can stop here with the complete copy beside the untouched old file.
    killPoint(path);
    if (!moveOver(copy, path)) {
        // On a failed rename, the copy is removed and the old file stays as it was.
        QFile::remove(copy);
        return false;
    }
    syncFolderOf(path);
    return true;
}

std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxBytes, bool *tooLarge)
{
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed is read, so a file of exactly maxBytes passes while a longer one
    // is caught without reading it all. With maxBytes 10, an 11-byte file reads 11 bytes and is
    // refused. tooLarge is only ever set to true here, so the caller must clear it first.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    // A read error gives nothing, even when some bytes came.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool isAbsentOrRegular(const QString &path)
{
    const QFileInfo info(path);
    // A link is refused even when its target is missing.
    return !info.isSymLink() && (!info.exists() || info.isFile());
}

bool isPlainFileName(const QString &name)
{
    // Separators of both kinds and ":" are refused as well as "." and "..".
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

WriteFailureHook &writeFailureHook()
{
    static WriteFailureHook hook;
    return hook;
}

namespace {

WriteFailureHook &readOnlyHook()
{
    static WriteFailureHook hook;
    return hook;
}

// thread_local, so a failure noted on one thread is never read back on another.
thread_local QString t_lastWriteFailure;

} // namespace

void setReadOnlyHook(WriteFailureHook hook)
{
    readOnlyHook() = std::move(hook);
}

bool isReadOnly(const QString &path)
{
    const QFileInfo info(path);
    // A missing path is never read-only; the hook is asked only when the permissions allow
    // writing, and it receives the absolute path.
    return info.exists() && (!info.isWritable() || (readOnlyHook() && readOnlyHook()(info.absoluteFilePath())));
}

bool failWrite(const QString &reason)
{
    // Returning false lets a writer end with "return failWrite(...)".
    t_lastWriteFailure = reason;
    return false;
}

void forgetWriteFailure()
{
    t_lastWriteFailure.clear();
}

QString lastWriteFailure()
{
    return t_lastWriteFailure;
}

QString readOnlyReason()
{
    return QStringLiteral("the file is read-only");
}

QString folderNotWritableReason(const QString &error)
{
    return QStringLiteral("its folder can not be written to (") + error + u')';
}

QString writingFailedReason(const QString &error)
{
    return QStringLiteral("writing failed (") + error + u')';
}

KillPointHook &killPointHook()
{
    static KillPointHook hook;
    return hook;
}

void killPoint(const QString &path)
{
    // No hook set makes this a no-op.
    if (killPointHook())
        killPointHook()(path);
}

} // namespace Platform
