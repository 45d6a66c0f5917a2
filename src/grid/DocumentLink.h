#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vek {

// What a double-click on a document cell opens: an address with a scheme ("https://…",
// "ftp://…") as it stands, an e-mail address as "mailto:", anything else as the file the
// stored path names, looked up as stored Windows paths are (backslashes, drive letters,
// relative to baseDirs, letter case ignored). An invalid URL when no such file exists.
QUrl DocumentTarget(const QString &cellText, const QStringList &baseDirs);

} // namespace vek
