/*
 * Menus and handlers for a grid's binary cells. cellClicked records the clicked field as
 * m_current, and every insert, open, clear and picture command acts on that field of the
 * RecordSet's current record. Changes go through a BlobEditor built with the beginEdit hook, and
 * the changed hook runs only after a store or clear succeeds. File choosing and running the
 * picture window can be replaced through setters; otherwise a file dialog and a modal exec are
 * used.
 */
#include "GridBlobCommands.h"

#include "PictureCache.h"
#include "RecordFileOpener.h"
#include "TfrmPicture.h"

#include "grid/BlobEditor.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QWidget>

namespace vek {

GridBlobCommands::GridBlobCommands(RecordSet &rs, Prompter &prompter, QWidget *window, Hooks hooks)
    : QObject(window), m_rs(rs), m_prompter(prompter), m_window(window), m_hooks(std::move(hooks))
{
    // This helper gives each action an object name, which action() looks up later, and wires the
    // action to a member slot.
    auto add = [this](QMenu *menu, const char *name, const QString &text, void (GridBlobCommands::*slot)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    m_fileMenu = new QMenu(QStringLiteral("文件操作"), window);
    m_fileMenu->setObjectName(QStringLiteral("popFileOps"));
    m_pictureMenu = m_fileMenu->addMenu(QStringLiteral("图片"));
    m_pictureMenu->setObjectName(QStringLiteral("popPictureMenu"));
    add(m_pictureMenu, "popInsertPicture", QStringLiteral("插入图片"), &GridBlobCommands::insertPicture);
    add(m_pictureMenu, "popClearPicture", QStringLiteral("清除图片"), &GridBlobCommands::clearPicture);
    m_attachMenu = m_fileMenu->addMenu(QStringLiteral("附件"));
    m_attachMenu->setObjectName(QStringLiteral("popAttachMenu"));
    add(m_attachMenu, "popInsertAttachment", QStringLiteral("插入附件"), &GridBlobCommands::insertAttachment);
    add(m_attachMenu, "popOpenAttachment", QStringLiteral("打开附件"), &GridBlobCommands::openAttachment);
    add(m_attachMenu, "popDeleteAttachment", QStringLiteral("删除附件"), &GridBlobCommands::deleteAttachment);
    // The submenus' enabled state is refreshed each time the file menu opens, and once now, while
    // no field is current.
    connect(m_fileMenu, &QMenu::aboutToShow, this, &GridBlobCommands::updateMenus);
    updateMenus();

    // The attachment pop-up has no title. Its open and delete entries are enabled afresh on each
    // click in cellClicked.
    m_attachmentMenu = new QMenu(window);
    m_attachmentMenu->setObjectName(QStringLiteral("attachmentPopup"));
    add(m_attachmentMenu, "popInsertFile", QStringLiteral("插入文件"), &GridBlobCommands::insertAttachment);
    add(m_attachmentMenu, "popOpenFile", QStringLiteral("打开文件"), &GridBlobCommands::openAttachment);
    m_attachmentMenu->addSeparator();
    add(m_attachmentMenu, "popDeleteFile", QStringLiteral("删除文件"), &GridBlobCommands::deleteAttachment);
}

QAction *GridBlobCommands::action(const QString &name) const
{
    // Only direct children of these three menus are searched; a name found in none of them gives
    // nullptr.
    for (QMenu *m : {m_pictureMenu, m_attachMenu, m_attachmentMenu}) {
        if (auto *a = m->findChild<QAction *>(name, Qt::FindDirectChildrenOnly))
            return a;
    }
    return nullptr;
}

void GridBlobCommands::updateMenus()
{
    // Before any binary cell was clicked there is no field to act on.
    m_attachMenu->setEnabled(m_current.isAttachment());
    m_pictureMenu->setEnabled(m_current.isPicture());
    // The main menu's entries follow the same actions.
    for (QAction *a : m_attachMenu->actions())
        a->setEnabled(m_current.isAttachment());
    for (QAction *a : m_pictureMenu->actions())
        a->setEnabled(m_current.isPicture());
}

QString GridBlobCommands::choose(const QString &caption, const QString &filter)
{
    // An installed chooser replaces the dialog. Either way, an empty path means nothing was
    // chosen, and storeChosen stops.
    if (m_chooseOpen)
        return m_chooseOpen(caption, filter);
    return QFileDialog::getOpenFileName(m_window, caption, {}, filter);
}

void GridBlobCommands::cellClicked(const QString &field, const QPoint &pos)
{
    // m_current is replaced on every click, even for a cell that is not binary, which then
    // disables both submenus.
    m_current = BlobField::of(m_rs.columns(), field);
    updateMenus();
    if (!m_current.isBinary())
        return;
    const bool content = RecordSet::hasBytes(m_rs.value(m_current.field));
    // A missing editable hook counts as not editable.
    const bool editable = m_hooks.editable && m_hooks.editable();
    // An editable grid gets the pop-up. Otherwise the click opens the file directly, and an empty
    // attachment does nothing.
    if (m_current.isAttachment()) {
        action(QStringLiteral("popOpenFile"))->setEnabled(content);
        action(QStringLiteral("popDeleteFile"))->setEnabled(content);
        if (editable)
            m_attachmentMenu->popup(pos);
        else if (content)
            openFile(m_current, QStringLiteral("t"), &AttachmentFiles::openFailureText);
        return;
    }
    // A picture field: the picture window, unless the bytes are no picture.
    if (content && PictureCache::decode(m_rs.bytes(m_current.field)).isNull()) {
        action(QStringLiteral("popOpenFile"))->setEnabled(true);
        action(QStringLiteral("popDeleteFile"))->setEnabled(true);
        if (editable)
            m_attachmentMenu->popup(pos);
        else
            openFile(m_current, QStringLiteral("t"), &AttachmentFiles::openFailureText);
        return;
    }
    // An empty picture field, or bytes that decode, open the picture window.
    showPicture();
}

bool GridBlobCommands::openFile(const BlobField &f, const QString &stem, QString (*failureText)(const QString &))
{
    return OpenRecordFile(m_rs, m_prompter, *m_files, f, stem, failureText, m_open);
}

bool GridBlobCommands::openFirstAttachment()
{
    // Columns are tried in record order. The result is true once an attachment with bytes is
    // found, whether or not opening it then succeeds.
    for (const ColumnInfo &c : m_rs.columns()) {
        const BlobField f = BlobField::of(m_rs.columns(), c.name);
        // An empty attachment opens nothing: the next one is tried.
        if (f.isAttachment() && RecordSet::hasBytes(m_rs.value(f.field))) {
            openFile(f, QStringLiteral("t"), &AttachmentFiles::reopenFailureText);
            return true;
        }
    }
    return false;
}

void GridBlobCommands::insertAttachment()
{
    storeChosen(QStringLiteral("插入附件"), attachmentFilter());
}

void GridBlobCommands::storeChosen(const QString &caption, const QString &filter)
{
    // Without a binary current field, no dialog is shown.
    if (!m_current.isBinary())
        return;
    const QString path = choose(caption, filter);
    if (path.isEmpty())
        return;
    BlobEditor editor(m_rs, m_prompter, m_hooks.beginEdit);
    if (editor.storeFile(m_current, path) && m_hooks.changed)
        m_hooks.changed();
}

void GridBlobCommands::openAttachment()
{
    if (m_current.isBinary() && RecordSet::hasBytes(m_rs.value(m_current.field)))
        openFile(m_current, QStringLiteral("tmp"), &AttachmentFiles::openFailureText);
}

void GridBlobCommands::deleteAttachment()
{
    BlobEditor editor(m_rs, m_prompter, m_hooks.beginEdit);
    if (editor.clear(m_current) && m_hooks.changed)
        m_hooks.changed();
}

void GridBlobCommands::insertPicture()
{
    storeChosen(QStringLiteral("插入图片"), TfrmPicture::pictureFilter());
}

void GridBlobCommands::clearPicture()
{
    // An empty picture is left alone, so beginEdit is not called.
    if (!m_current.isBinary() || !RecordSet::hasBytes(m_rs.value(m_current.field)))
        return;
    BlobEditor editor(m_rs, m_prompter, m_hooks.beginEdit);
    if (editor.clear(m_current) && m_hooks.changed)
        m_hooks.changed();
}

void GridBlobCommands::showPicture()
{
    if (!m_current.isBinary())
        return;
    QImage image;
    // Bytes that do not decode leave the image null; the window is still shown.
    image.loadFromData(m_rs.bytes(m_current.field));
    TfrmPicture window(m_prompter, image, m_current.field, m_window);
    window.setOpenChooser(m_chooseOpen);
    // Storing needs the editable hook to agree and a record set that is not read-only.
    const bool editable = m_hooks.editable && m_hooks.editable() && !m_rs.readOnly();
    window.setStoringAllowed(editable);
    const int result = m_runPicture ? m_runPicture(window) : window.exec();
    // Only the export result with non-empty bytes is stored. Closing the window any other way
    // changes nothing.
    if (result != TfrmPicture::ExportResult || window.storedBytes().isEmpty())
        return;
    BlobEditor editor(m_rs, m_prompter, m_hooks.beginEdit);
    if (editor.storeBytes(m_current, window.storedBytes(), {}) && m_hooks.changed)
        m_hooks.changed();
}

} // namespace vek
