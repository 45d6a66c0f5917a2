#pragma once

#include "platform/VekError.h"

#include <QDir>
#include <QString>

namespace vek {

// A file brought in from another program could not be read: missing, damaged, of a form
// no reader knows. The message names the file and says why.
class SourceError : public VekError {
public:
    // Locked: the file is protected by a password (or encrypted) that no reader opens.
    enum class Kind { Unreadable, Locked };

    SourceError(const QString &path, const QString &reason, Kind kind = Kind::Unreadable)
        : VekError(QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason)),
          m_path(path), m_reason(reason), m_kind(kind)
    {
    }
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    bool locked() const { return m_kind == Kind::Locked; }

private:
    QString m_path;
    QString m_reason;
    Kind m_kind;
};

} // namespace vek
