#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace vek {

class AttachmentFiles;
class Prompter;
class RecordSet;
struct BlobField;

// Opens the file held in binary field f of the current record with the desktop's
// program: the bytes go to a fresh file of the private folder, named from stem and the
// cleaned stored extension. A file that cannot be written or opened is told to the user
// with failureText(path). opener replaces the desktop (tests); true when it opened.
bool OpenRecordFile(RecordSet &rs, Prompter &prompter, AttachmentFiles &files, const BlobField &f, const QString &stem,
                    QString (*failureText)(const QString &), const std::function<bool(const QUrl &)> &opener);

} // namespace vek
