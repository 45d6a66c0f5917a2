/*
 * Reads the first table of a source file into memory once and serves it as a read-only table
 * model. select() rebuilds m_shown, a list of indexes into m_rows, and rowCount() and data() go
 * through that list, so following the master filters rows without reading the file again.
 */
#include "FileDetailModel.h"

#include "import/SourceReader.h"

#include <QDate>

namespace vek {

namespace {

// Link value equality: a null on either side never matches. When both trimmed texts parse as
// numbers they compare as numbers, so "7" equals "7.00"; otherwise the trimmed texts are compared,
// so "AB  " equals "AB".
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const double x = a.toString().trimmed().toDouble(&okA);
    const double y = b.toString().trimmed().toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString().trimmed() == b.toString().trimmed();
}

} // namespace

FileDetailModel::FileDetailModel(QObject *parent) : QAbstractTableModel(parent) {}

void FileDetailModel::load(const QString &path)
{
    std::unique_ptr<SourceReader> reader = SourceReader::open(path);
    const QStringList tables = reader->tables();
    // Only the first table the reader lists is used.
    std::unique_ptr<SourceTable> table = reader->table(tables.value(0));
    QStringList fields;
    for (const SourceField &f : table->fields())
        fields << f.name;
    QList<QVariantList> rows;
    QVariantList row;
    while (table->next(row))
        rows << row;
    // The file is read in full before the reset. m_shown is cleared, so no row shows until
    // select() or showAll() is called.
    beginResetModel();
    m_fields = fields;
    m_rows = std::move(rows);
    m_shown.clear();
    endResetModel();
}

int FileDetailModel::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void FileDetailModel::select(const QList<int> &fields, const QVariantList &values)
{
    beginResetModel();
    m_shown.clear();
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        // A field index past a row's end reads as null, which never matches. With no fields
        // nothing is compared and every row is shown.
        for (int i = 0; i < fields.size() && match; ++i)
            match = sameValue(m_rows[r].value(fields[i]), values.value(i));
        if (match)
            m_shown << r;
    }
    endResetModel();
}

void FileDetailModel::showNone()
{
    beginResetModel();
    m_shown.clear();
    endResetModel();
}

void FileDetailModel::showAll()
{
    select({}, {});
}

int FileDetailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int FileDetailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant FileDetailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = m_rows[m_shown[index.row()]].value(index.column());
    // Dates display as yyyy-MM-dd, while the edit role still returns the QDate.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v;
}

QVariant FileDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fields.value(section);
    // Row headers number the shown rows from 1.
    return section + 1;
}

} // namespace vek
