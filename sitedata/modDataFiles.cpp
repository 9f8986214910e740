/*
 * Finds and installs the program's data files and reads data files through the platform line
 * readers, logging any lines they skip. installedDataFolder picks the first candidate folder that
 * holds country.vqs. installProgramData copies two files into the program folder only when they
 * are missing. installSampleEngineData copies engine files into the engine data folder and top.vqs
 * into the program folder, overwriting them when forced. The decode helpers turn bytes into text
 * one character per byte through the platform ANSI table.
 */
#include "sitedata/modDataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/modStartUp.h"
#include "platform/AnsiCodec.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "platform/modDSSockLog.h"

namespace modDataFiles {

namespace {

bool copyWhenMissing(const QString &from, const QString &to, bool force)
{
    // An existing target counts as success unless force is set.
    if (!force && Platform::fileExists(to))
        return true;
    const std::optional<QByteArray> bytes = Platform::readBinaryFile(from);
    // Fails when the source cannot be read or the atomic write fails.
    return bytes && Platform::writeBinaryFileAtomically(to, *bytes);
}

bool holdsDataFiles(const QString &folder)
{
    // The presence of country.vqs alone marks a folder as holding the data files.
    return !folder.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/country.vqs"));
}

void logSkippedLines(const QString &path, const QList<qint64> &lines)
{
    for (qint64 line : lines)
        modDSSock::writeErrorLog(QStringLiteral("Line too long, skipped: ") + path + QStringLiteral(" line ")
                                 + QString::number(line));
}

} // namespace

QString engineDataFolder()
{
    // A non-empty WindowsDir takes precedence. A trailing separator, "/" or "\", is added so that
    // file names can be appended directly, and an empty folder stays empty.
    QString folder = WindowsDir.isEmpty() ? Platform::engineDataFolder() : WindowsDir;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

QString programFile(const QString &name)
{
    return Platform::joinPath(Platform::programFolder(), name);
}

QString installedDataFolder()
{
    QStringList candidates;
    // Candidates are tried in the order added: the environment variable, then the share and data
    // folders beside the executable, then the build-time folder.
    const QString fromEnvironment = qEnvironmentVariable("VELQUIST_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        candidates.append(fromEnvironment);
    // applicationDirPath needs an application object; without one, only the other candidates are
    // tried.
    if (QCoreApplication::instance()) {
        const QString exeFolder = QCoreApplication::applicationDirPath();
        candidates.append(exeFolder + QStringLiteral("/../share/velquist/data"));
        candidates.append(exeFolder + QStringLiteral("/data"));
    }
#ifdef VELQUIST_SOURCE_DATA_DIR
    candidates.append(QStringLiteral(VELQUIST_SOURCE_DATA_DIR));
#endif
    for (const QString &candidate : candidates) {
        if (holdsDataFiles(candidate))
            return QDir::cleanPath(candidate) + QLatin1Char('/');
    }
    return QString();
}

bool installProgramData()
{
    const QString from = installedDataFolder();
    if (from.isEmpty())
        return false;
    bool ok = true;
    for (const QString &name : {QStringLiteral("country.vqs"), QStringLiteral("cat.vqs")})
        ok = copyWhenMissing(from + name, programFile(name), false) && ok;
    return ok;
}

bool installSampleEngineData(bool force)
{
    const QString from = installedDataFolder();
    const QString engineFolder = engineDataFolder();
    if (from.isEmpty() || engineFolder.isEmpty())
        return false;
    bool ok = true;
    for (const QString &name : {QStringLiteral("vqzeng5.dat"), QStringLiteral("catvqs.dat"), QStringLiteral("vqreng.dat")})
        ok = copyWhenMissing(from + name, engineFolder + name, force) && ok;
    ok = copyWhenMissing(from + QStringLiteral("top.vqs"), programFile(QStringLiteral("top.vqs")), force) && ok;
    return ok;
}

Platform::LineReading forEachLine(const QString &path, const std::function<bool(const QString &)> &onLine)
{
    // Passes the result through unchanged, after logging each skipped line with its path.
    const Platform::LineReading reading = Platform::forEachLine(path, onLine);
    logSkippedLines(path, reading.skippedLines);
    return reading;
}

Platform::LineReading forEachByteLine(const QString &path, const std::function<bool(QByteArrayView)> &onLine)
{
    const Platform::LineReading reading = Platform::forEachByteLine(path, onLine);
    logSkippedLines(path, reading.skippedLines);
    return reading;
}

namespace {

void decodeInto(QChar *out, QByteArrayView bytes)
{
    const char16_t *table = Platform::ansiCharacters();
    for (const char byte : bytes)
        *out++ = QChar(table[static_cast<unsigned char>(byte)]);
}

} // namespace

QString decoded(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    // Left uninitialised because decodeInto writes every one of the bytes.size() characters.
    QString text(bytes.size(), Qt::Uninitialized);
    decodeInto(text.data(), bytes);
    return text;
}

bool decodesTo(QByteArrayView bytes, QStringView text)
{
    // Decoding gives exactly one character per byte, so different lengths can never match.
    if (bytes.size() != text.size())
        return false;
    const char16_t *table = Platform::ansiCharacters();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (table[static_cast<unsigned char>(bytes[i])] != text[i].unicode())
            return false;
    }
    return true;
}

void appendDecoded(QString &text, QByteArrayView bytes)
{
    const qsizetype at = text.size();
    // Grows the text by one character per byte, then decodes into the new tail.
    text.resize(at + bytes.size());
    decodeInto(text.data() + at, bytes);
}

std::optional<QStringList> readLines(const QString &path)
{
    QList<qint64> skipped;
    std::optional<QStringList> lines = Platform::readLines(path, skipped);
    // Skipped lines are logged whatever readLines returns.
    logSkippedLines(path, skipped);
    return lines;
}

} // namespace modDataFiles
