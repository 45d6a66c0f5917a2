#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace vek {

// What a double-click on a document cell or field opens: an address with a scheme
// ("https://…", "ftp://…") as it stands, one beginning "www." over http, an e-mail
// address as "mailto:", anything else as the file the stored path names, looked up as
// stored Windows paths are (backslashes, drive letters, relative to baseDirs, letter case
// ignored). An invalid URL when no such file exists.
QUrl DocumentTarget(const QString &cellText, const QStringList &baseDirs);

class Prompter;

// Opens what text names (DocumentTarget) through open, the desktop's opener in the
// program and a stand-in in tests. A text naming no existing file, or one the opener
// cannot open, is reported ("文件不存在：", "无法打开：") and gives false.
bool OpenDocument(const QString &text, const QStringList &baseDirs, Prompter &prompter,
                  const std::function<bool(const QUrl &)> &open);

} // namespace vek
