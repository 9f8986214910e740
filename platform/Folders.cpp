/*
 * Works out the program's folders from environment variables with home-folder defaults, making
 * some of them, and converts paths between full form and the form the program stores in its own
 * files. storedPath makes a path under programFolder() relative to it, and pathFromStored joins
 * such a path back onto the folder; both read "\" as "/". atKnownPlace points a path holding "?"
 * that names no file at the same name in a given folder. joinPath builds paths, and isSafeFileName
 * and fitsFileName check a single file name.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/WriteSteps.h"

namespace Platform {
namespace {

// An empty path becomes "/", so callers pass only non-empty paths where that matters.
QString withTrailingSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString environmentPath(const char *name)
{
    // An unset variable gives an empty string, which each caller takes as "use the default".
    return nativeSeparators(qEnvironmentVariable(name));
}

QString ensureFolder(const QString &path)
{
    // mkpath also succeeds when the folder already exists; cleanPath drops any trailing "/", so
    // exactly one is added back.
    if (path.isEmpty() || !QDir().mkpath(path))
        return QString();
    return withTrailingSlash(QDir::cleanPath(path));
}

} // namespace

QString nativeSeparators(const QString &path)
{
    QString out = path;
    // Only backslashes change; doubled separators and "." or ".." steps stay as they are.
    out.replace(u'\\', u'/');
    return out;
}

namespace {

// Whether cleaning the path ("\\" separators, "." and ".." steps, doubled and trailing separators)
// could change it: paths the program builds and the file dialogs give need none.
bool mayNeedCleaning(const QString &path)
{
    return path.contains(u'\\') || path.contains(u"//") || path.contains(u"/./") || path.contains(u"/../")
           || path.endsWith(u'/') || path.endsWith(u"/.") || path.endsWith(u"/..");
}

// "/..." here, or "C:..." as files from Windows installations hold them.
bool isFullPath(const QString &path)
{
    // A drive letter is recognised only by ":" as the second character, so "C:" and "x:name" both
    // count as full.
    return path.startsWith(u'/') || (path.size() > 1 && path[1] == u':');
}

} // namespace

// The program folder itself as a stored path.
const QString kStoredProgramFolder = QStringLiteral(".");

// Both run for every local file of a site of 100,000 URLs: a plain path is taken as it stands.
QString storedPath(const QString &path, const QString &folder)
{
    // The prefix test is case-sensitive and expects `folder` to end in "/", as programFolder()
    // gives: folder "/h/p/" and path "/h/p/a/b.htm" give "a/b.htm".
    const QString full = mayNeedCleaning(path) ? QDir::cleanPath(nativeSeparators(path)) : path;
    if (full.size() > folder.size() && full.startsWith(folder))
        return full.mid(folder.size());
    // A path one character shorter than the folder is the folder without its trailing "/": "/h/p"
    // against "/h/p/" is stored as ".".
    if (full.size() + 1 == folder.size() && folder.startsWith(full))
        return kStoredProgramFolder;
    // Outside the folder, the caller's own text comes back, not the cleaned one.
    return path;
}

QString storedPath(const QString &path)
{
    // Returning an empty path at once avoids calling programFolder(), which may make the folder.
    return path.isEmpty() ? path : storedPath(path, programFolder());
}

QString pathFromStored(const QString &stored, const QString &folder)
{
    const QString path = stored.contains(u'\\') ? nativeSeparators(stored) : stored;
    if (path == kStoredProgramFolder)
        return folder;
    // A relative path is appended directly, so `folder` must end in "/": "a/b.htm" with "/h/p/"
    // gives "/h/p/a/b.htm".
    return path.isEmpty() || isFullPath(path) ? path : folder + path;
}

QString pathFromStored(const QString &stored)
{
    const QString path = nativeSeparators(stored);
    return path.isEmpty() || isFullPath(path) ? path : pathFromStored(path, programFolder());
}

QString atKnownPlace(const QString &path, const QString &folder, const QString &name)
{
    // An empty folder leaves every path unchanged, as does one that exists despite its "?".
    if (!path.contains(u'?') || folder.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString known = withTrailingSlash(folder) + (name.isEmpty() ? QFileInfo(path).fileName() : name);
    return QFileInfo::exists(known) ? known : path;
}

QString programFolder()
{
    QString path = environmentPath("VELQUIST_HOME");
    if (path.isEmpty())
        path = QDir::homePath() + QStringLiteral("/.local/share/Velquist");
    const QString made = ensureFolder(path);
    // If the folder cannot be made, its path is still returned with a trailing "/", unlike
    // engineDataFolder(), which then gives empty.
    return made.isEmpty() ? withTrailingSlash(path) : made;
}

QString engineDataFolder()
{
    QString path = environmentPath("VELQUIST_WINDIR");
    // programFolder() already ends in "/", so no separator is added.
    if (path.isEmpty())
        path = programFolder() + QStringLiteral("system");
    return ensureFolder(path);
}

QString settingsFolder()
{
    QString path = environmentPath("VELQUIST_CONFIG");
    if (path.isEmpty()) {
        QString base = environmentPath("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        path = base + QStringLiteral("/Velquist");
    }
    // This folder is only named here, never made.
    return withTrailingSlash(path);
}

QString vendorHost()
{
    const QString host = qEnvironmentVariable("VELQUIST_VENDOR_HOST").trimmed();
    return host.isEmpty() ? QStringLiteral("www.velquist.example") : host;
}

QString joinPath(const QString &folder, const QString &name)
{
    QString left = nativeSeparators(folder);
    QString right = nativeSeparators(name);
    if (left.isEmpty())
        return right;
    if (right.isEmpty())
        return left;
    // A lone "/" on the left is kept, so "/" + "b" gives "/b" while "a/" + "/b" gives "a/b".
    while (left.size() > 1 && left.endsWith(u'/'))
        left.chop(1);
    while (right.startsWith(u'/'))
        right.remove(0, 1);
    if (left == QStringLiteral("/"))
        return left + right;
    return left + u'/' + right;
}

bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name) {
        // ":" and "*" and any other printable character pass; only the two separators, control
        // characters and DEL are refused.
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool fitsFileName(const QString &name)
{
    // Length counts bytes of the encoded name, not characters: with a 10-byte longest suffix, a
    // name encoding to 246 bytes fails and one of 245 fits.
    return isSafeFileName(name) && QFile::encodeName(name).size() + longestTempSuffix() <= kMaxFileNameBytes;
}

QString nameTooLongText(const QString &named)
{
    return QStringLiteral("Invalid Profile name. The name is too long to name ") + named
           + QStringLiteral(". Please use a shorter name.");
}

} // namespace Platform
