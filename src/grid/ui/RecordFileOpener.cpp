/*
 * Writes a binary field of the current record to a file in the attachment folder and asks the
 * desktop, or the given opener, to open it. When the write or the open fails, the user is warned
 * with the path the file has or would have had.
 */
#include "RecordFileOpener.h"

#include "grid/AttachmentFiles.h"
#include "grid/BlobEditor.h"
#include "grid/BlobField.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"

#include <QDesktopServices>
#include <QDir>

namespace vek {

bool OpenRecordFile(RecordSet &rs, Prompter &prompter, AttachmentFiles &files, const BlobField &f, const QString &stem,
                    QString (*failureText)(const QString &), const std::function<bool(const QUrl &)> &opener)
{
    BlobEditor editor(rs, prompter);
    const QString ext = editor.extensionOf(f);
    // ".doc" is the extension used when the stored one gives none; an empty path means the file
    // could not be written.
    const QString path = files.write(stem, rs.bytes(f.field), ext, QStringLiteral(".doc"));
    const QUrl url = QUrl::fromLocalFile(path);
    // Nothing is opened when nothing was written; a set opener replaces QDesktopServices.
    const bool opened = !path.isEmpty() && (opener ? opener(url) : QDesktopServices::openUrl(url));
    if (!opened) {
        // When nothing was written, the message shows the path the file would have had, built the
        // same way with the cleaned extension.
        const QString shown = path.isEmpty() ? QDir(files.folder()).filePath(stem + CleanExtension(ext, ".doc")) : path;
        prompter.message(Prompter::systemCaption(), failureText(shown), Prompter::Icon::Warning);
    }
    return opened;
}

} // namespace vek
