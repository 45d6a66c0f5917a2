#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace vek {

// The private folder files opened from records are written to: made on first use under
// the user's runtime folder (the temporary folder when there is none), readable by the
// user alone, removed when the program ends. Every file gets a name of its own, so a copy
// still open in another program is never overwritten, and its extension is cleaned, so
// table data never chooses where a file goes.
class AttachmentFiles {
public:
    // base: the folder to make the private folder in; empty: the user's runtime folder.
    explicit AttachmentFiles(const QString &base = {});
    ~AttachmentFiles();

    // The folder, made now when needed; empty when it could not be made.
    QString folder();
    // Writes bytes to a new file stem + number + the cleaned extension (fallback when
    // the stored one is not a plain extension). Returns its path, or empty on failure.
    QString write(const QString &stem, const QByteArray &bytes, const QString &extension,
                  const QString &fallback = QStringLiteral(".bin"));

    // The program's folder for this session.
    static AttachmentFiles &session();

    // A file from the open commands and the data form that could not be written or opened.
    static QString openFailureText(const QString &path) { return QStringLiteral("先关闭") + path + QStringLiteral("文件"); }
    // The same from a double-click in the grid.
    static QString reopenFailureText(const QString &path)
    {
        return QStringLiteral("请先关闭") + path + QStringLiteral("文件，再打开!");
    }

private:
    QString m_base;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_next = 0;
};

} // namespace vek
