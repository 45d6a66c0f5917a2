/*
 * Turns a cell's text into something to open and opens it, reporting failures through the
 * prompter. The opener is passed in, so OpenDocument itself never touches the desktop.
 */
#include "DocumentLink.h"

#include "platform/AppPaths.h"
#include "platform/Prompter.h"

namespace vek {

QUrl DocumentTarget(const QString &cellText, const QStringList &baseDirs)
{
    const QString t = cellText.trimmed();
    if (t.isEmpty())
        return {};
    if (t.contains(QLatin1String("://")) || t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QUrl(t);
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive) && !t.contains('\\'))
        return QUrl(QStringLiteral("http://") + t);
    if (t.contains('@') && !t.contains('/') && !t.contains('\\'))
        return QUrl(QStringLiteral("mailto:") + t);
    const QString file = AppPaths::resolveStoredPath(t, baseDirs);
    return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
}

bool OpenDocument(const QString &text, const QStringList &baseDirs, Prompter &prompter,
                  const std::function<bool(const QUrl &)> &open)
{
    const QUrl url = DocumentTarget(text, baseDirs);
    // An invalid URL, as from an empty text or a path naming no file, is reported as a missing
    // file.
    if (!url.isValid()) {
        prompter.error(QStringLiteral("文件不存在：") + text.trimmed());
        return false;
    }
    if (!open(url)) {
        prompter.error(QStringLiteral("无法打开：") + text.trimmed());
        return false;
    }
    return true;
}

} // namespace vek
