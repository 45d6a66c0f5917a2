#pragma once

#include "platform/ColumnInfo.h"

#include <QString>

namespace vek {

// How a binary column is used: an attachment when the table has a companion column named
// after it + "kzm" (holding the file's extension with its dot), otherwise a picture.
struct BlobField {
    enum class Use { None, Picture, Attachment };

    Use use = Use::None;
    QString field;
    QString extensionColumn; // attachments only

    // The use of field among columns; None for a field that is not binary or not there.
    static BlobField of(const ColumnList &columns, const QString &field);

    bool isBinary() const { return use != Use::None; }
    bool isAttachment() const { return use == Use::Attachment; }
    bool isPicture() const { return use == Use::Picture; }
};

// ".bmp", ".jpg", ".jpge" (as stored by older copies) and ".jpeg", in any letter case.
bool IsPictureExtension(const QString &extension);
// The last suffix of a file name with its dot ("book.tar.gz" gives ".gz"), or empty.
QString ExtensionWithDot(const QString &path);
// A stored extension made safe for a file name: a dot and 1 to 16 letters, digits or "_",
// otherwise fallback. Table data never chooses a folder.
QString CleanExtension(const QString &stored, const QString &fallback = QStringLiteral(".bin"));

// What a binary cell shows as text; an empty result means the picture is drawn.
// ext: the extension column's text; hasContent: the field holds bytes.
QString BlobCellText(const BlobField &f, const QString &ext, bool hasContent);
// A picture field whose bytes decode as no picture.
inline QString UndecodedPictureText() { return QStringLiteral("包含附件,双击打开!"); }

} // namespace vek
