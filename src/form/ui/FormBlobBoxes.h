#pragma once

#include "grid/AttachmentFiles.h"
#include "grid/BlobField.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <functional>

class QLabel;
class QMenu;
class QWidget;

namespace vek {

class Prompter;
class RecordSet;
class TfrmPicture;

// A data form's picture boxes and attachment boxes: a click shows the picture window or
// opens the attachment with the desktop's program, and their pop-ups insert, show, save
// and clear pictures ("图像扫描", "插入图像", "显示图像", "保存图像", "清除图像") and insert,
// open and delete files ("插入文件", "打开文件", "删除文件").
class FormBlobBoxes : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> beginEdit; // puts the record into edit state by the form's rules
        std::function<void()> changed;   // the record's field changed: show it again
    };
    using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;
    using Opener = std::function<bool(const QUrl &)>;
    using PictureRunner = std::function<int(TfrmPicture &)>;

    FormBlobBoxes(RecordSet &rs, Prompter &prompter, Hooks hooks, QObject *parent = nullptr);

    // Gives box (a picture box when picture, else an attachment box) of field its
    // pop-up and click; a read-only box only shows and opens.
    void attach(QLabel *box, const QString &field, bool picture, bool readOnly);
    QMenu *menuOf(QWidget *box) const { return m_menus.value(box); }

    void setOpenChooser(FileChooser c) { m_chooseOpen = std::move(c); }
    void setSaveChooser(FileChooser c) { m_chooseSave = std::move(c); }
    void setOpener(Opener o) { m_open = std::move(o); }
    void setPictureRunner(PictureRunner r) { m_runPicture = std::move(r); }
    void setFiles(AttachmentFiles *files) { m_files = files; }

    // The commands, on the field of a box.
    void showPicture(const QString &field, bool readOnly);
    void insertPicture(const QString &field);
    void savePicture(const QString &field);
    void clearField(const QString &field);
    void insertFile(const QString &field);
    void openFile(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BlobField fieldOf(const QString &field) const;
    QString choose(const QString &caption, const QString &filter);
    // A file chosen in a dialog with caption and filter goes into field.
    void storeChosen(const QString &field, const QString &caption, const QString &filter);

    RecordSet &m_rs;
    Prompter &m_prompter;
    Hooks m_hooks;
    QHash<QWidget *, QMenu *> m_menus;
    FileChooser m_chooseOpen;
    FileChooser m_chooseSave;
    Opener m_open;
    PictureRunner m_runPicture;
    AttachmentFiles *m_files = &AttachmentFiles::session();
};

} // namespace vek
