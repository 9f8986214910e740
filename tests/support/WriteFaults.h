#pragma once
// Stand-ins for the reasons a write fails, binding root as they bind a user: a file nobody may
// change, a folder nobody may write to, a full disk. Each lasts as long as its object, so that a
// table of faults runs every row on every machine.
#include <QDir>
#include <QFileInfo>
#include <QString>

#include "platform/TextFile.h"

namespace TestSupport {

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

// The fault on `path`: the file itself (ReadOnlyFile), the folder (ReadOnlyFolder), or every file
// written at or under the path (DiskFull).
class WriteFaultAt {
public:
    WriteFaultAt(WriteFault fault, const QString &path) : m_path(cleaned(path))
    {
        const auto at = [this](const QString &written) { return cleaned(written) == m_path; };
        if (fault == WriteFault::DiskFull) {
            Platform::setWriteFailureHook([this, at](const QString &written) {
                return at(written) || cleaned(written).startsWith(m_path + u'/');
            });
        } else if (fault != WriteFault::None) {
            Platform::setReadOnlyHook(at);
        }
    }
    ~WriteFaultAt()
    {
        Platform::setWriteFailureHook({});
        Platform::setReadOnlyHook({});
    }
    WriteFaultAt(const WriteFaultAt &) = delete;
    WriteFaultAt &operator=(const WriteFaultAt &) = delete;

private:
    // The same file or folder however it is named (a link to it, "..", a closing "/").
    static QString cleaned(const QString &path)
    {
        const QFileInfo info(path);
        if (const QString real = info.canonicalFilePath(); !real.isEmpty())
            return real;
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + u'/' + info.fileName();
    }

    QString m_path;
};

} // namespace TestSupport
