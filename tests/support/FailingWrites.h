#pragma once
// Stand-ins for the two reasons a write fails, binding root as well: FailingWrites makes atomic
// file writes fail as a full disk would, ReadOnlyPaths makes files and folders read-only.
// WriteFaultAt puts one of them in place for a row of a table of faults.
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "platform/TextFile.h"

namespace TestSupport {

// For as long as the object lives, the first `allowed` writes (of `onlyPath`, or of the files in
// it when it is a folder, when given) go through, every later one fails and leaves its file as it was.
class FailingWrites {
public:
    explicit FailingWrites(int allowed = 0, const QString &onlyPath = QString())
    {
        const QString only = QDir::cleanPath(onlyPath);
        Platform::setWriteFailureHook([this, allowed, only](const QString &path) {
            const QString written = QDir::cleanPath(path);
            if (!only.isEmpty() && written != only && !written.startsWith(only + u'/'))
                return false;
            return ++m_attempts > allowed;
        });
    }
    ~FailingWrites() { Platform::setWriteFailureHook({}); }
    FailingWrites(const FailingWrites &) = delete;
    FailingWrites &operator=(const FailingWrites &) = delete;

    // The writes tried so far (of `onlyPath`, when given).
    int attempts() const { return m_attempts; }

private:
    int m_attempts = 0;
};

// For as long as the object lives, the files and folders lose their write permissions, and the
// writers take them as read-only even for root, whom permissions do not bind.
class ReadOnlyPaths {
public:
    explicit ReadOnlyPaths(const QStringList &paths)
    {
        QStringList absolute;
        for (const QString &path : paths) {
            absolute.append(QFileInfo(path).absoluteFilePath());
            m_modes.append({path, QFile::permissions(path)});
            QFile::setPermissions(path, QFile::permissions(path) & ~kWriteBits);
        }
        Platform::setReadOnlyHook([absolute](const QString &path) { return absolute.contains(path); });
    }
    ~ReadOnlyPaths()
    {
        Platform::setReadOnlyHook({});
        for (const auto &[path, mode] : m_modes)
            QFile::setPermissions(path, mode);
    }
    ReadOnlyPaths(const ReadOnlyPaths &) = delete;
    ReadOnlyPaths &operator=(const ReadOnlyPaths &) = delete;

private:
    static constexpr QFile::Permissions kWriteBits{QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                   | QFile::WriteOther};
    QList<std::pair<QString, QFile::Permissions>> m_modes;
};

enum class WriteFault { None, ReadOnlyFile, ReadOnlyFolder, DiskFull };

// The reason a failed write names for the fault.
inline QString writeFaultReason(WriteFault fault)
{
    switch (fault) {
    case WriteFault::ReadOnlyFile: return QStringLiteral("the file is read-only");
    case WriteFault::ReadOnlyFolder: return QStringLiteral("its folder can not be written to (Permission denied)");
    case WriteFault::DiskFull: return QStringLiteral("writing failed (No space left on device)");
    case WriteFault::None: break;
    }
    return QString();
}

inline const char *writeFaultName(WriteFault fault)
{
    const char *const names[] = {"writable", "read-only file", "read-only folder", "full disk"};
    return names[int(fault)];
}

// The fault on `path`, for as long as the object lives: the file itself (ReadOnlyFile), the folder
// (ReadOnlyFolder), or every file written at or under the path (DiskFull).
class WriteFaultAt {
public:
    WriteFaultAt(WriteFault fault, const QString &path)
    {
        if (fault == WriteFault::DiskFull)
            m_diskFull.emplace(0, path);
        else if (fault != WriteFault::None)
            m_readOnly.emplace(QStringList{QDir::cleanPath(path)});
    }

private:
    std::optional<FailingWrites> m_diskFull;
    std::optional<ReadOnlyPaths> m_readOnly;
};

} // namespace TestSupport
