/*
 * Gives a form's picture and file boxes a popup menu and click actions over a record's binary
 * field. attach stores the field name in the box's tooltip and the picture and read-only flags in
 * properties, and eventFilter reads them back on a left click. Every change goes through a
 * BlobEditor built with the beginEdit hook. The changed hook runs only when the editor reports
 * success. Choosers and the picture runner, when set, take the place of the file dialogs and the
 * modal window.
 */
#include "FormBlobBoxes.h"

#include "grid/BlobEditor.h"
#include "grid/ui/GridBlobCommands.h"
#include "grid/ui/RecordFileOpener.h"
#include "grid/ui/TfrmPicture.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace vek {

FormBlobBoxes::FormBlobBoxes(RecordSet &rs, Prompter &prompter, Hooks hooks, QObject *parent)
    : QObject(parent), m_rs(rs), m_prompter(prompter), m_hooks(std::move(hooks))
{
}

BlobField FormBlobBoxes::fieldOf(const QString &field) const
{
    return BlobField::of(m_rs.columns(), field);
}

QString FormBlobBoxes::choose(const QString &caption, const QString &filter)
{
    return m_chooseOpen ? m_chooseOpen(caption, filter) : QFileDialog::getOpenFileName(nullptr, caption, {}, filter);
}

void FormBlobBoxes::attach(QLabel *box, const QString &field, bool picture, bool readOnly)
{
    // The tooltip doubles as the field name that eventFilter reads, so changing it changes which
    // field a click acts on.
    box->setToolTip(field);
    box->setProperty("vekPictureBox", picture);
    box->setProperty("vekReadOnly", readOnly);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(box);
    menu->setObjectName(QStringLiteral("blobPopup"));
    auto add = [&](const char *name, const QString &text, std::function<void()> run, bool changes) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        // Only commands that change the field are disabled for a read-only box; viewing, saving
        // and opening stay available.
        a->setEnabled(!(changes && readOnly));
        connect(a, &QAction::triggered, this, std::move(run));
    };
    if (picture) {
        // No scanner component here: scanning falls back to the picture window, as a
        // failed scan does.
        add("popScan", QStringLiteral("图像扫描"), [=, this] { showPicture(field, readOnly); }, false);
        add("popInsertImage", QStringLiteral("插入图像"), [=, this] { insertPicture(field); }, true);
        add("popShowImage", QStringLiteral("显示图像"), [=, this] { showPicture(field, readOnly); }, false);
        add("popSaveImage", QStringLiteral("保存图像"), [=, this] { savePicture(field); }, false);
        add("popClearImage", QStringLiteral("清除图像"), [=, this] { clearField(field); }, true);
    } else {
        add("popInsertFile", QStringLiteral("插入文件"), [=, this] { insertFile(field); }, true);
        add("popOpenFile", QStringLiteral("打开文件"), [=, this] { openFile(field); }, false);
        add("popDeleteFile", QStringLiteral("删除文件"), [=, this] { clearField(field); }, true);
    }
    // Registered so that eventFilter acts only on boxes attached here.
    m_menus.insert(box, menu);
    // The menu is the connection's context, so the connection ends when the menu is deleted with
    // the box.
    connect(box, &QWidget::customContextMenuRequested, menu,
            [box, menu](const QPoint &pos) { menu->popup(box->mapToGlobal(pos)); });
    box->installEventFilter(this);
}

bool FormBlobBoxes::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release shows the picture or opens the file and is consumed; other buttons and
    // events pass on.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *box = qobject_cast<QLabel *>(watched);
        if (box && m_menus.contains(box)) {
            const QString field = box->toolTip();
            if (box->property("vekPictureBox").toBool())
                showPicture(field, box->property("vekReadOnly").toBool());
            else
                openFile(field);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FormBlobBoxes::showPicture(const QString &field, bool readOnly)
{
    QImage image;
    image.loadFromData(m_rs.bytes(field));
    TfrmPicture window(m_prompter, image, field);
    window.setOpenChooser(m_chooseOpen);
    window.setSaveChooser(m_chooseSave);
    // Storing from the window needs both the box and the record set to be writable.
    window.setStoringAllowed(!readOnly && !m_rs.readOnly());
    const int result = m_runPicture ? m_runPicture(window) : window.exec();
    // Only the export result with bytes stores anything; any other close leaves the field as it
    // was.
    if (result != TfrmPicture::ExportResult || window.storedBytes().isEmpty())
        return;
    BlobEditor editor(m_rs, m_prompter, m_hooks.beginEdit);
    if (editor.storeBytes(fieldOf(field), window.storedBytes(), {}) && m_hooks.changed)
        m_hooks.changed();
}

void FormBlobBoxes::insertPicture(const QString &field)
{
    storeChosen(field, QStringLiteral("插入图像"), TfrmPicture::pictureFilter());
}

void FormBlobBoxes::storeChosen(const QString &field, const QString &caption, const QString &filter)
{
    const QString path = choose(caption, filter);
    // A cancelled dialog gives an empty path, and nothing is stored.
    if (path.isEmpty())
        return;
    BlobEditor editor(m_rs, m_prompter, m_hooks.beginEdit);
    if (editor.storeFile(fieldOf(field), path) && m_hooks.changed)
        m_hooks.changed();
}

void FormBlobBoxes::savePicture(const QString &field)
{
    QImage image;
    // A field whose bytes do not load as an image opens no save dialog.
    if (!image.loadFromData(m_rs.bytes(field)))
        return;
    const QString filter = QStringLiteral("位图(*.bmp)");
    const QString path = m_chooseSave ? m_chooseSave(QStringLiteral("保存图像"), filter)
                                      : QFileDialog::getSaveFileName(nullptr, QStringLiteral("保存图像"), {}, filter);
    // An empty result from SavePictureFile counts as a failure and is reported with the path.
    if (!path.isEmpty() && SavePictureFile(image, path).isEmpty())
        m_prompter.error(QStringLiteral("图片无法保存到%1").arg(path));
}

void FormBlobBoxes::clearField(const QString &field)
{
    BlobEditor editor(m_rs, m_prompter, m_hooks.beginEdit);
    if (editor.clear(fieldOf(field)) && m_hooks.changed)
        m_hooks.changed();
}

void FormBlobBoxes::insertFile(const QString &field)
{
    storeChosen(field, QStringLiteral("插入文件"), GridBlobCommands::attachmentFilter());
}

void FormBlobBoxes::openFile(const QString &field)
{
    const BlobField f = fieldOf(field);
    // A record without attachment opens nothing.
    if (!f.isBinary() || !RecordSet::hasBytes(m_rs.value(f.field)))
        return;
    // m_files is dereferenced here, so it must be set before any file is opened.
    OpenRecordFile(m_rs, m_prompter, *m_files, f, QStringLiteral("tmp"), &AttachmentFiles::openFailureText, m_open);
}

} // namespace vek
