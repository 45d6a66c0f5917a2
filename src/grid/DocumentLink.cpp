#include "DocumentLink.h"

#include "platform/AppPaths.h"

namespace vek {

QUrl DocumentTarget(const QString &cellText, const QStringList &baseDirs)
{
    const QString t = cellText.trimmed();
    if (t.isEmpty())
        return {};
    if (t.contains(QLatin1String("://")) || t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QUrl(t);
    if (t.contains('@') && !t.contains('/') && !t.contains('\\'))
        return QUrl(QStringLiteral("mailto:") + t);
    const QString file = AppPaths::resolveStoredPath(t, baseDirs);
    return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
}

} // namespace vek
