#pragma once

#include "grid/AttachmentFiles.h"
#include "grid/BlobField.h"

#include <QObject>
#include <QPoint>
#include <QUrl>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace vek {

class Prompter;
class RecordSet;
class TfrmPicture;

// A grid's attachments and pictures: the current attachment field (the field of the
// cell clicked last), the pop-up "文件操作" with "图片" and "附件", the attachment pop-up
// ("插入文件", "打开文件", "删除文件"), opening a record's file with the desktop's
// program and the picture window for picture cells.
class GridBlobCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> beginEdit;   // puts the record into edit state by the grid's rules
        std::function<bool()> editable;    // the grid takes changes now
        std::function<void()> changed;     // the record's cells changed: repaint
    };
    using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;
    using Opener = std::function<bool(const QUrl &)>;
    // Shows the picture window modally and returns its result.
    using PictureRunner = std::function<int(TfrmPicture &)>;

    GridBlobCommands(RecordSet &rs, Prompter &prompter, QWidget *window, Hooks hooks);

    void setOpenChooser(FileChooser c) { m_chooseOpen = std::move(c); }
    void setOpener(Opener o) { m_open = std::move(o); }
    void setPictureRunner(PictureRunner r) { m_runPicture = std::move(r); }
    void setFiles(AttachmentFiles *files) { m_files = files; }

    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *attachmentMenu() const { return m_attachmentMenu; }
    QAction *action(const QString &name) const;
    QString currentField() const { return m_current.field; }

    // A cell of field was clicked at pos (global): it becomes the current field.
    void cellClicked(const QString &field, const QPoint &pos);
    // A double-click on a cell that opens no document: the record's first attachment
    // that holds a file is opened. True when there was one.
    bool openFirstAttachment();

    void insertAttachment();
    void openAttachment();
    void deleteAttachment();
    void insertPicture();
    void clearPicture();
    // The picture window for the current field; storing only in an editable grid.
    void showPicture();

    static QString attachmentFilter()
    {
        return QStringLiteral("Word文档(*.doc);;Excel文档(*.xls);;视频文件(*.avi);;其他类型(*)");
    }

private:
    // Writes field's bytes to a new file (stem "t" or "tmp") and opens it; failure tells
    // failureText(path).
    bool openFile(const BlobField &f, const QString &stem, QString (*failureText)(const QString &));
    void updateMenus();
    QString choose(const QString &caption, const QString &filter);
    // A file chosen in a dialog with caption and filter goes into the current field.
    void storeChosen(const QString &caption, const QString &filter);

    RecordSet &m_rs;
    Prompter &m_prompter;
    QWidget *m_window;
    Hooks m_hooks;
    BlobField m_current;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_pictureMenu = nullptr;
    QMenu *m_attachMenu = nullptr;
    QMenu *m_attachmentMenu = nullptr;
    FileChooser m_chooseOpen;
    Opener m_open;
    PictureRunner m_runPicture;
    AttachmentFiles *m_files = &AttachmentFiles::session();
};

} // namespace vek
