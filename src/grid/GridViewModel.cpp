/*
 * Extends the lazy table model into what the grid window displays: calculated columns after the
 * table's own, and one extra row at the end while a record is being inserted. Display and edit
 * roles are answered from the record set's stored rows, except for the edited or inserted row,
 * which is answered from its edit buffer (isBufferRow). setData starts an edit on the record set
 * and writes into its buffer; endEditing posts the change or cancels it. Each reordering or
 * filtering call wraps its record-set call in a model reset and ends the reset even when the call
 * throws. m_columnFormats is a per-column cache of m_formats, cleared whenever it could be stale.
 */
#include "GridViewModel.h"

#include "dictionary/NumberFormat.h"
#include "RecordRules.h"
#include "RecordValues.h"
#include "platform/DbError.h"
#include "platform/TDModule.h"
#include "platform/TextVariant.h"

namespace vek {

QString InvalidValueText(const ColumnInfo &c)
{
    // Text and Memo columns report their size limit, date kinds and Boolean have their own
    // messages, and every other kind gets the numeric message.
    switch (c.kind) {
    case ColumnInfo::Kind::Date:
    case ColumnInfo::Kind::DateTime:
        return QStringLiteral("输入非法的日期！");
    case ColumnInfo::Kind::Boolean:
        return QStringLiteral("输入非法的逻辑值！");
    case ColumnInfo::Kind::Text:
    case ColumnInfo::Kind::Memo:
        return QStringLiteral("输入的内容超过字段长度%1！").arg(c.size);
    default:
        return QStringLiteral("输入非法的数值！");
    }
}

GridViewModel::GridViewModel(TDModule &db, QObject *parent) : GridTableModel(db, parent), m_db(db)
{
    // After a reset the columns may differ, so the per-column format cache is rebuilt on its next
    // use.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_columnFormats.clear(); });
}

void GridViewModel::setCalcDefs(const QList<CalcDef> &defs, const QDate &today)
{
    // A reset is needed because the number of columns changes with the calculated-column
    // definitions.
    beginResetModel();
    m_calcs = defs;
    m_today = today;
    endResetModel();
}

QString GridViewModel::fieldAt(int column) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    return const_cast<GridViewModel *>(this)->records().columns().at(column).name;
}

int GridViewModel::columnOf(const QString &field) const
{
    return const_cast<GridViewModel *>(this)->records().columnIndex(field);
}

void GridViewModel::setDisplayFormats(const QMap<QString, QString> &formatsByField)
{
    m_formats.clear();
    // Keys are lower-cased so that formatted() matches column names regardless of case.
    for (auto it = formatsByField.begin(); it != formatsByField.end(); ++it)
        m_formats.insert(it.key().toLower(), it.value());
    m_columnFormats.clear();
}

void GridViewModel::setReadOnlyFields(const QSet<QString> &lowerCaseNames)
{
    m_readOnly = lowerCaseNames;
}

void GridViewModel::setEditable(bool on)
{
    m_editable = on;
}

bool GridViewModel::isDocumentColumn(int column) const
{
    // Calculated columns are never document columns, even if a table field of the same name is
    // listed.
    return !isCalcColumn(column) && m_documentFields.contains(fieldAt(column).toLower());
}

bool GridViewModel::inserting() const
{
    return const_cast<GridViewModel *>(this)->records().state() == RecordSet::State::Insert;
}

QModelIndex GridViewModel::index(int row, int column, const QModelIndex &parent) const
{
    // What the table model's does, without its two virtual calls: a view asks for an index
    // for every cell it paints.
    if (parent.isValid() || row < 0 || column < 0 || row >= GridViewModel::rowCount()
        || column >= GridViewModel::columnCount())
        return {};
    return createIndex(row, column);
}

int GridViewModel::rowCount(const QModelIndex &parent) const
{
    const int n = GridTableModel::rowCount(parent);
    // While inserting, one row is added after the records: with 10 records the rows are 0 to 10,
    // and row 10 is the new record.
    return parent.isValid() ? 0 : n + (inserting() ? 1 : 0);
}

int GridViewModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || fieldCount() == 0)
        return 0;
    // Without table columns, no calculated columns are shown either.
    return fieldCount() + int(m_calcs.size());
}

QString GridViewModel::displayText(int row, int column) const
{
    try {
        return cellText(row, column);
    } catch (const DbError &e) {
        readFailure(row, e.message());
        return {};
    }
}

bool GridViewModel::isBufferRow(int row) const
{
    const RecordSet &rs = const_cast<GridViewModel *>(this)->records();
    // During an edit the buffer row is the current row; during an insert it is the appended row
    // just past the last record.
    return (rs.state() == RecordSet::State::Edit && row == rs.currentRow())
           || (rs.state() == RecordSet::State::Insert && row == rs.rowCount());
}

QString GridViewModel::cellText(int row, int column) const
{
    RecordSet &rs = const_cast<GridViewModel *>(this)->records();
    const bool bufferRow = isBufferRow(row);
    if (isCalcColumn(column)) {
        auto fieldValue = [&](const QString &field) -> QVariant {
            // The buffer row reads the unsaved values; other rows read their stored values.
            return bufferRow ? rs.value(field) : rs.valueAt(row, field);
        };
        const CalcDef &def = m_calcs.at(column - fieldCount());
        auto text = [&](const QString &field) -> std::optional<QString> {
            // A field the table does not have yields nullopt, which EvaluateCalc receives as is.
            if (rs.columnIndex(field) < 0)
                return std::nullopt;
            return fieldValue(field).toString();
        };
        // row + 1 passes the 1-based row number that the vertical header also shows.
        return EvaluateCalc(def, text, row + 1, m_today);
    }
    if (bufferRow)
        return formatted(rs.value(rs.columns().at(column).name), column);
    return formatted(rs.cellAt(row, column), column);
}

QString GridViewModel::formatted(const QVariant &v, int column) const
{
    if (v.isNull())
        return {};
    const RecordSet &rs = const_cast<GridViewModel *>(this)->records();
    const ColumnInfo &c = rs.columns().at(column);
    if (c.kind == ColumnInfo::Kind::Blob)
        return RecordSet::hasBytes(v) ? QStringLiteral("(二进制数据)") : QString();
    if (c.kind == ColumnInfo::Kind::Boolean)
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    // The cache is rebuilt whenever its size does not match the column count, for example after a
    // reset or setDisplayFormats has cleared it.
    if (m_columnFormats.size() != fieldCount()) {
        m_columnFormats.clear();
        for (const ColumnInfo &col : rs.columns())
            m_columnFormats << m_formats.value(col.name.toLower());
    }
    const QString &fmt = m_columnFormats.at(column);
    // A display pattern applies only to numeric columns; in any other column it is ignored.
    if (!fmt.isEmpty() && c.isNumeric())
        return NumberFormat::format(v, fmt);
    // Numbers are made anew for every cell painted: their texts share blocks.
    if (c.kind == ColumnInfo::Kind::Float || c.kind == ColumnInfo::Kind::Currency
        || v.typeId() == QMetaType::LongLong)
        return NumberFormat::editText(v, m_shownTexts);
    return v.toString();
}

QVariant GridViewModel::displayValue(int row, int column) const
{
    // Calculated and buffer cells go through displayText, which catches read errors itself.
    if (isCalcColumn(column) || isBufferRow(row))
        return TextVariant(displayText(row, column));
    try {
        RecordSet &rs = const_cast<GridViewModel *>(this)->records();
        const QVariant &v = rs.cellAt(row, column);
        // A stored text is shown as it is, handed on without a copy of its own.
        const ColumnInfo &c = rs.columns().at(column);
        if (v.typeId() == QMetaType::QString && !c.isNumeric() && c.kind != ColumnInfo::Kind::Blob
            && c.kind != ColumnInfo::Kind::Boolean)
            return v;
        return TextVariant(formatted(v, column));
    } catch (const DbError &e) {
        readFailure(row, e.message());
        return TextVariant(QString());
    }
}

QVariant GridViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayValue(index.row(), index.column());
    case Qt::EditRole:
        if (isCalcColumn(index.column()))
            return displayText(index.row(), index.column());
        try {
            return editValue(index.row(), index.column());
        } catch (const DbError &e) {
            readFailure(index.row(), e.message());
            return {};
        }
    case Qt::TextAlignmentRole: {
        if (isCalcColumn(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        const ColumnInfo &c = const_cast<GridViewModel *>(this)->records().columns().at(index.column());
        return c.isNumeric() ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant GridViewModel::editValue(int row, int column) const
{
    RecordSet &rs = const_cast<GridViewModel *>(this)->records();
    const bool bufferRow = isBufferRow(row);
    const ColumnInfo &c = rs.columns().at(column);
    const QVariant v = bufferRow ? rs.value(c.name) : rs.valueAt(row, column);
    if (c.kind == ColumnInfo::Kind::Float || c.kind == ColumnInfo::Kind::Currency)
        return v.isNull() ? QVariant() : QVariant(NumberFormat::editText(v)); // full precision while editing
    return v;
}

Qt::ItemFlags GridViewModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Calculated columns, and every column when the model is not editable, are only selectable.
    if (!index.isValid() || !m_editable || isCalcColumn(index.column()))
        return f;
    RecordSet &rs = const_cast<GridViewModel *>(this)->records();
    const ColumnInfo &c = rs.columns().at(index.column());
    if (rs.readOnly() || c.autoIncrement || m_readOnly.contains(c.name.toLower()))
        return f;
    return f | Qt::ItemIsEditable;
}

bool GridViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Checking flags first refuses calculated, read-only and auto-increment columns before any
    // value is converted.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    RecordSet &rs = records();
    const QString field = fieldAt(index.column());
    const ColumnInfo &column = rs.columns().at(index.column());
    QVariant v = value;
    // An emptied cell is no value; blanks are text only in text columns.
    if (v.typeId() == QMetaType::QString
        && (v.toString().isEmpty() || (!rules::isTextKind(column) && v.toString().trimmed().isEmpty())))
        v = QVariant();
    // A text the column cannot hold is refused before anything is written.
    const std::optional<QVariant> typed = rules::columnValue(column, v);
    if (!typed) {
        Q_EMIT failed(InvalidValueText(column));
        return false;
    }
    v = *typed;
    if (rs.state() == RecordSet::State::Browse) {
        // Editing a row other than the current one moves to it first; a failed seek refuses the
        // value.
        if (index.row() != rs.currentRow() && !rs.seek(index.row()))
            return false;
        try {
            rs.edit();
        } catch (const RecordRefused &) {
            return false; // the rule told the user already
        } catch (const DbError &e) {
            Q_EMIT failed(e.message());
            return false;
        }
    } else if (rs.state() == RecordSet::State::Edit && index.row() != rs.currentRow()) {
        // While one row is being edited, values for any other row are refused.
        return false;
    }
    const QVariant old = rs.value(field);
    // Nullness is also compared, so a null and a non-null value that compare equal still count as
    // a change. An unchanged value writes nothing and emits no signal.
    if (old == v && old.isNull() == v.isNull())
        return true;
    rs.setValue(field, v);
    // The whole row is signalled because calculated columns may depend on the changed field.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QVariant GridViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= fieldCount() && section < columnCount()) {
        if (role == Qt::DisplayRole)
            return m_calcs.at(section - fieldCount()).caption;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    // The appended row's header is "*"; its section equals the number of stored records.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && inserting() && section == GridTableModel::rowCount())
        return QStringLiteral("*");
    return GridTableModel::headerData(section, orientation, role);
}

void GridViewModel::reopen(const QString &condition, const QVariantMap &binds, const QString &orderBy)
{
    RecordSet &rs = records();
    // A key already read: a new filter never waits for the old keys.
    const QVariant key = rs.currentRow() < rs.keysRead() ? rs.keyAt(rs.currentRow()) : QVariant();
    const QString table = rs.table();
    QStringList fields;
    // The current columns are kept, so the column layout stays the same under the new condition.
    for (const ColumnInfo &c : rs.columns())
        fields << c.name;
    beginResetModel();
    try {
        rs.open(table, fields, condition, binds, orderBy);
        // Stay on the record the user was on, when it is still there.
        rs.follow(key);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void GridViewModel::setOrder(const QString &orderBy)
{
    beginResetModel();
    try {
        records().sort(orderBy);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void GridViewModel::setCondition(const QString &condition, const QVariantMap &binds)
{
    reopen(condition, binds, records().orderBy());
}

void GridViewModel::requery(const QString &condition, const QVariantMap &binds)
{
    beginResetModel();
    try {
        records().requery(condition, binds);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void GridViewModel::refresh()
{
    beginResetModel();
    try {
        records().refresh();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void GridViewModel::sort(int column, Qt::SortOrder order)
{
    // Calculated columns are not sortable.
    if (column < 0 || column >= fieldCount())
        return;
    try {
        // Unlike GridTableModel::sort, this goes through setOrder, which is a full reset, so
        // persistent indexes are not remapped.
        setOrder(m_db.dialect().quoteExactIdent(fieldAt(column)) + (order == Qt::DescendingOrder ? " DESC" : " ASC"));
    } catch (const DbError &e) {
        Q_EMIT readFailed(ReadFailureText(e.message()));
    }
}

void GridViewModel::beginAppend()
{
    RecordSet &rs = records();
    // The keys still to come are told to the views before the new row is.
    rs.completeKeys();
    const int at = rs.rowCount();
    beginInsertRows({}, at, at);
    try {
        rs.insert();
    } catch (...) {
        endInsertRows();
        throw;
    }
    endInsertRows();
}

void GridViewModel::endEditing(bool post)
{
    RecordSet &rs = records();
    // The state is captured before post or cancel changes it.
    const bool wasInsert = rs.state() == RecordSet::State::Insert;
    if (rs.state() == RecordSet::State::Browse)
        return;
    if (post) {
        // Throws when refused: the buffer stays. A posted new row keeps its place at the end.
        rs.post();
        const int r = rs.currentRow();
        // After a post the row stays where it is, and only its cells are repainted.
        Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
        return;
    }
    if (wasInsert) {
        const int at = rs.rowCount();
        // Cancelling an insert removes the appended row, found at the index equal to the number of
        // stored records.
        beginRemoveRows({}, at, at);
        rs.cancel();
        endRemoveRows();
    } else {
        const int r = rs.currentRow();
        rs.cancel();
        Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
}

void GridViewModel::rowChangedOutside()
{
    // An empty reset makes every view re-read its rows, headers and row count.
    beginResetModel();
    endResetModel();
}

} // namespace vek
