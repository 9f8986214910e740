#pragma once
// The program's folders. The program folder holds the project list, the error log, reports and
// projects; the engine data folder holds the engine data files and the history file.
#include <QString>

namespace Platform {

// $VELQUIST_HOME, else ~/.local/share/Velquist; made when missing; ends in "/".
QString programFolder();

// $VELQUIST_WINDIR, else "system/" in the program folder; made when missing; ends in "/".
// Empty when the folder cannot be made.
QString engineDataFolder();

// The folder of the per-user settings file: $VELQUIST_CONFIG, else $XDG_CONFIG_HOME/Velquist,
// else ~/.config/Velquist. Ends in "/".
QString settingsFolder();

// The vendor's web host ("host" or "host:port"): $VELQUIST_VENDOR_HOST, else www.velquist.example.
QString vendorHost();

// Joins path pieces. "\" and "/" both separate folders; the result uses "/" and never holds a
// doubled separator at a join.
QString joinPath(const QString &folder, const QString &name);
template <typename... Rest>
QString joinPath(const QString &folder, const QString &name, const Rest &...rest)
{
    return joinPath(joinPath(folder, name), rest...);
}

// "\" to "/" in a path given in the stored "\"-separated form.
QString nativeSeparators(const QString &path);

// A path as the program writes it into its own files: relative to the program folder when it lies
// in it ("." for the folder itself), so that it reads back to the same file whatever the program
// folder is called (a folder name the 8-bit files can not hold, a moved installation); any other
// path as it stands.
QString storedPath(const QString &path);
// The same against a program folder taken once (Platform::programFolder()), for many paths.
QString storedPath(const QString &path, const QString &programFolder);

// The file a stored path names: a relative one lies in the program folder; a full one, as older
// files hold, stands as it is ("\" separators read as "/"). Empty stays empty.
QString pathFromStored(const QString &stored);
QString pathFromStored(const QString &stored, const QString &programFolder);

// An earlier version wrote "?" for the characters of a program folder named outside the code
// page, so such a path names no file: the file is looked for at its known place, `folder` + `name`
// (by default the path's own file name). Any other path, and one found nowhere, as it stands.
QString atKnownPlace(const QString &path, const QString &folder, const QString &name = QString());

// True when `name` can be used as one file name inside a folder: not empty, no separator, not
// "." or "..", no control character.
bool isSafeFileName(const QString &name);

// The longest file or folder name the file systems we run on take, in bytes of its encoded form.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// True when `name` is a safe file name (above) that the program can write: not too long for a
// file name also with the longest temporary suffix its writers add before the file takes its place.
bool fitsFileName(const QString &name);

// The box text refusing a profile name that fails fitsFileName() for its length, `named` saying
// what the name names ("its file").
QString nameTooLongText(const QString &named);

} // namespace Platform
