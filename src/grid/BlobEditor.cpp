/*
 * Applies binary-field changes to the current record of a RecordSet, each one passing first
 * through the private beginEdit gate. storeFile checks size, reads the file and hands its bytes
 * and extension to storeBytes. clear empties the field and its companion. writeBackIfChanged
 * writes only differing bytes. extensionOf reads the companion column. storeBytes and clear turn a
 * DbError from setValue into a Prompter message and a false result.
 */
#include "BlobEditor.h"

#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"

#include <QFile>
#include <QFileInfo>

namespace vek {

BlobEditor::BlobEditor(RecordSet &rs, Prompter &prompter, std::function<bool()> beginEdit)
    : m_rs(rs), m_prompter(prompter), m_beginEdit(std::move(beginEdit))
{
}

bool BlobEditor::beginEdit()
{
    // A record already in edit or insert state passes without calling either the callback or
    // edit() again.
    if (m_rs.state() == RecordSet::State::Edit || m_rs.state() == RecordSet::State::Insert)
        return true;
    // A callback given by the window replaces RecordSet::edit() entirely. Nothing is prompted here
    // when it refuses.
    if (m_beginEdit)
        return m_beginEdit();
    try {
        m_rs.edit();
        return true;
    } catch (const DbError &e) {
        m_prompter.error(e.message());
        return false;
    }
}

bool BlobEditor::storeFile(const BlobField &f, const QString &path)
{
    if (!f.isBinary())
        return false;
    QFile file(path);
    const QFileInfo info(path);
    // The size is checked before opening. A missing path reports size 0 and reaches the open
    // failure below. The megabyte figure rounds down: 75,000,000 bytes shows as 71.
    if (info.size() > kAskAboveBytes) {
        const QString question = QStringLiteral("文件%1有%2 MB，超过50 MB，仍要存入记录吗?")
                                     .arg(info.fileName())
                                     .arg(info.size() / (1024 * 1024));
        if (m_prompter.question(Prompter::systemCaption(), question, Prompter::Buttons::YesNoNoFirst)
            != Prompter::Answer::Yes)
            return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.error(QStringLiteral("文件%1无法读取: %2").arg(path, file.errorString()));
        return false;
    }
    // The whole file is read into memory. The extension is its last suffix with the dot, or empty
    // for a name without one.
    return storeBytes(f, file.readAll(), ExtensionWithDot(path));
}

bool BlobEditor::storeBytes(const BlobField &f, const QByteArray &bytes, const QString &extension)
{
    if (!f.isBinary() || !beginEdit())
        return false;
    try {
        m_rs.setValue(f.field, bytes);
        // Only attachments write the companion column; a picture field stores its bytes alone.
        if (f.isAttachment())
            m_rs.setValue(f.extensionColumn, extension);
    } catch (const DbError &e) {
        m_prompter.error(e.message());
        return false;
    }
    return true;
}

bool BlobEditor::clear(const BlobField &f)
{
    if (!f.isBinary() || !beginEdit())
        return false;
    try {
        m_rs.setValue(f.field, QVariant());
        if (f.isAttachment())
            m_rs.setValue(f.extensionColumn, QVariant());
    } catch (const DbError &e) {
        m_prompter.error(e.message());
        return false;
    }
    return true;
}

bool BlobEditor::writeBackIfChanged(const QString &field, const QByteArray &bytes)
{
    // Reading the stored bytes costs one keyed read; encoding and writing them again
    // would cost a save and, for JPEG, quality.
    if (m_rs.bytes(field) == bytes)
        return false;
    if (!beginEdit())
        return false;
    // Empty bytes store a null, so an emptied picture reads back the same as a cleared field.
    m_rs.setValue(field, bytes.isEmpty() ? QVariant() : QVariant(bytes));
    return true;
}

QString BlobEditor::extensionOf(const BlobField &f) const
{
    // A field with no companion column has no stored extension, so a fixed one is returned.
    if (!f.isAttachment())
        return QStringLiteral(".doc");
    return m_rs.value(f.extensionColumn).toString().trimmed();
}

} // namespace vek
