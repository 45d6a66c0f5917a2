#pragma once

#include "platform/VekError.h"

#include <QDir>
#include <QString>

namespace vek {

// A file brought in from another program could not be read: missing, damaged, of a form
// no reader knows. The message names the file and says why.
class SourceError : public VekError {
public:
    SourceError(const QString &path, const QString &reason)
        : VekError(QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason)),
          m_path(path), m_reason(reason)
    {
    }
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

} // namespace vek
