#pragma once
// Stand-ins for the two reasons a write fails, binding root as well: FailingWrites makes atomic
// file writes fail as a full disk would, ReadOnlyPaths makes files and folders read-only.
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "platform/TextFile.h"

namespace TestSupport {

// For as long as the object lives, the first `allowed` writes (of `onlyPath`, when given) go
// through, every later one fails and leaves its file as it was.
class FailingWrites {
public:
    explicit FailingWrites(int allowed = 0, const QString &onlyPath = QString())
    {
        Platform::setWriteFailureHook([this, allowed, onlyPath](const QString &path) {
            if (!onlyPath.isEmpty() && path != onlyPath)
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

} // namespace TestSupport
