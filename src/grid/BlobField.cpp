/*
 * Classifies a binary column as a picture or an attachment by looking for its "kzm" companion
 * column. It also supplies the text helpers around that column: the picture-extension test, suffix
 * extraction, extension cleaning and the text shown in a binary cell.
 */
#include "BlobField.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vek {

BlobField BlobField::of(const ColumnList &columns, const QString &field)
{
    BlobField out;
    const ColumnInfo *base = nullptr;
    for (const ColumnInfo &c : columns) {
        // Names match without regard to case and the last matching column wins. The result keeps
        // the column's own spelling, so asking for "photo" can give field "Photo".
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            base = &c;
    }
    if (!base || base->kind != ColumnInfo::Kind::Blob)
        return out;
    out.field = base->name;
    out.use = Use::Picture;
    // A blob column with no companion stays a picture.
    const QString companion = base->name + QStringLiteral("kzm");
    for (const ColumnInfo &c : columns) {
        if (c.name.compare(companion, Qt::CaseInsensitive) == 0) {
            out.use = Use::Attachment;
            out.extensionColumn = c.name;
        }
    }
    return out;
}

bool IsPictureExtension(const QString &extension)
{
    const QString e = extension.trimmed().toUpper();
    return e == QLatin1String(".BMP") || e == QLatin1String(".JPG") || e == QLatin1String(".JPGE")
           || e == QLatin1String(".JPEG");
}

QString ExtensionWithDot(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString CleanExtension(const QString &stored, const QString &fallback)
{
    // The pattern requires the leading dot and allows no second dot, slash or space, so ".tar.gz"
    // and "/x" both take the fallback.
    static const QRegularExpression safe(QStringLiteral("^\\.[A-Za-z0-9_]{1,16}$"));
    const QString e = stored.trimmed();
    return safe.match(e).hasMatch() ? e : fallback;
}

QString BlobCellText(const BlobField &f, const QString &ext, bool hasContent)
{
    // An attachment whose extension is a picture one falls through to the empty result and is
    // drawn like a picture field.
    if (f.isAttachment() && !IsPictureExtension(ext)) {
        if (!hasContent)
            return QStringLiteral("无附件");
        const QString e = ext.trimmed();
        // The extension " .pdf " gives the prefix followed by "(.pdf)". An empty extension leaves
        // only the prefix.
        return QStringLiteral("包含附件:") + (e.isEmpty() ? QString() : QLatin1Char('(') + e + QLatin1Char(')'));
    }
    return {};
}

} // namespace vek
