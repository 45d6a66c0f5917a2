#include "MdbReader.h"

#include "import/SourceError.h"
#include "import/SourceValues.h"

#include <QDateTime>
#include <QFile>
#include <mdbtools.h>
#include <vector>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

QString refusal()
{
    return QStringLiteral("这个 Access 文件无法读取（已损坏、加密，或版本不受支持）。");
}

// mdbtools trusts the file's pages; a file that is not a Jet database at all is refused
// before it sees it.
bool looksLikeJet(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    const qint64 size = f.size();
    if (head.size() < 32 || !head.startsWith(QByteArray("\x00\x01\x00\x00", 4)))
        return false;
    const QByteArray kind = head.mid(4, 15);
    if (kind != "Standard Jet DB" && kind != "Standard ACE DB")
        return false;
    const qint64 page = head.at(0x14) == 0 ? 2048 : 4096;
    return size >= 2 * page && size % page == 0;
}

QString decimalOf(QString text)
{
    if (!text.contains(u'.') && text.count(u',') == 1)
        text.replace(u',', u'.'); // a locale's decimal comma
    return SourceValues::decimal(text);
}

class MdbTable : public SourceTable {
public:
    MdbTable(const QString &path, MdbHandle *mdb, const QString &name) : m_path(path), m_name(name)
    {
        m_mdb = mdb_clone_handle(mdb);
        if (!m_mdb)
            throw SourceError(path, refusal());
        MdbCatalogEntry *entry = nullptr;
        for (guint i = 0; m_mdb->catalog && i < m_mdb->catalog->len; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name) == name)
                entry = e;
        }
        m_table = entry ? mdb_read_table(entry) : nullptr;
        if (!m_table || !mdb_read_columns(m_table))
            throw SourceError(path, QStringLiteral("数据表“%1”无法读取。").arg(name));
        mdb_read_indices(m_table);
        mdb_rewind_table(m_table);

        const int count = int(m_table->num_cols);
        // Memos come whole up to the bind size: room for long ones, within reason for wide tables.
        m_bindSize = qBound<size_t>(16 * 1024, size_t(64 * 1024 * 1024) / size_t(qMax(1, count)), 4 * 1024 * 1024);
        mdb_set_bind_size(m_mdb, m_bindSize);
        m_buffers.resize(size_t(count));
        m_lengths.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, i));
            m_columns << col;
            m_buffers[size_t(i)].assign(m_bindSize + 1, 0);
            mdb_bind_column(m_table, i + 1, m_buffers[size_t(i)].data(), &m_lengths[size_t(i)]);
            m_fields << describe(col);
        }
        for (guint i = 0; m_table->indices && i < m_table->indices->len; ++i) {
            auto *idx = static_cast<MdbIndex *>(g_ptr_array_index(m_table->indices, i));
            if (idx->index_type != 1)
                continue;
            for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                const int at = idx->key_col_num[k] - 1;
                if (at >= 0 && at < m_fields.size())
                    m_fields[at].primaryKey = true;
            }
        }
    }

    ~MdbTable() override
    {
        if (m_table)
            mdb_free_tabledef(m_table);
        if (m_mdb)
            mdb_close(m_mdb);
    }

    QString name() const override { return m_name; }
    SourceFieldList fields() const override { return m_fields; }
    std::optional<qint64> rowCount() const override { return qint64(m_table->num_rows); }

    bool next(QVariantList &row) override
    {
        if (!mdb_fetch_row(m_table))
            return false;
        row.clear();
        for (int i = 0; i < m_columns.size(); ++i)
            row << value(i);
        return true;
    }

private:
    SourceField describe(MdbColumn *col) const
    {
        SourceField f;
        f.name = QString::fromUtf8(col->name);
        f.autoIncrement = col->is_long_auto;
        switch (col->col_type) {
        case MDB_BOOL: f.kind = Kind::Boolean; break;
        case MDB_BYTE: f.kind = Kind::Integer; f.size = 3; break;
        case MDB_INT: f.kind = Kind::Integer; f.size = 5; break;
        case MDB_LONGINT: f.kind = Kind::Integer; f.size = 10; break;
        case MDB_MONEY: f.kind = Kind::Currency; f.size = 19; f.decimals = 4; break;
        case MDB_FLOAT:
        case MDB_DOUBLE: f.kind = Kind::Float; break;
        case MDB_NUMERIC:
            f.kind = Kind::Float;
            // Some files carry no usable precision; then neither is told.
            if (col->col_prec >= 1 && col->col_prec <= 28 && col->col_scale >= 0 && col->col_scale <= col->col_prec) {
                f.size = col->col_prec;
                f.decimals = col->col_scale;
            }
            break;
        case MDB_DATETIME: f.kind = mdb_col_is_shortdate(col) ? Kind::Date : Kind::DateTime; break;
        case MDB_TEXT:
            f.kind = Kind::Text;
            f.size = m_mdb->f->jet_version == MDB_VER_JET3 ? col->col_size : col->col_size / 2;
            break;
        case MDB_MEMO: f.kind = Kind::Memo; break;
        case MDB_REPID: f.kind = Kind::Text; f.size = 38; break;
        case MDB_BINARY:
        case MDB_OLE: f.kind = Kind::Blob; break;
        default: f.kind = Kind::Other; break;
        }
        return f;
    }

    QVariant value(int i)
    {
        MdbColumn *col = m_columns.at(i);
        const int length = m_lengths[size_t(i)];
        const char *text = m_buffers[size_t(i)].data();
        const SourceField &f = m_fields.at(i);
        if (col->col_type == MDB_BOOL)
            return text[0] == '1';
        if (length <= 0)
            return {};
        if (col->col_type == MDB_OLE) {
            size_t size = 0;
            void *data = mdb_ole_read_full(m_mdb, col, &size);
            if (!data)
                return {};
            const QByteArray bytes(static_cast<const char *>(data), qsizetype(size));
            free(data);
            return bytes;
        }
        if (col->col_type == MDB_BINARY)
            return QByteArray(text, qMin<qsizetype>(length, qsizetype(m_bindSize)));
        if (col->col_type == MDB_MEMO && size_t(length) >= m_bindSize - 1)
            throw SourceError(m_path, QStringLiteral("数据表“%1”字段“%2”的备注太长，无法完整读取。").arg(m_name, f.name));
        const QString s = QString::fromUtf8(text, qMin<qsizetype>(length, qsizetype(m_bindSize)));
        bool ok = false;
        switch (f.kind) {
        case Kind::Integer: {
            const qlonglong n = s.toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        case Kind::Currency: {
            const QString d = decimalOf(s);
            return d.isEmpty() ? QVariant() : QVariant(d);
        }
        case Kind::Float: {
            if (f.decimals > 0 || col->col_type == MDB_NUMERIC) {
                const QString d = decimalOf(s);
                return d.isEmpty() ? QVariant() : QVariant(d);
            }
            const double x = decimalOf(s).toDouble(&ok);
            return ok ? QVariant(x) : QVariant();
        }
        case Kind::Date:
        case Kind::DateTime: {
            QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            if (!dt.isValid())
                return {};
            return f.kind == Kind::Date ? QVariant(dt.date()) : QVariant(dt);
        }
        default: return s;
        }
    }

    QString m_path;
    QString m_name;
    MdbHandle *m_mdb = nullptr;
    MdbTableDef *m_table = nullptr;
    size_t m_bindSize = 0;
    QList<MdbColumn *> m_columns;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    SourceFieldList m_fields;
};

} // namespace

struct MdbReader::Handle {
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

MdbReader::MdbReader(const QString &path) : SourceReader(path), m_handle(std::make_unique<Handle>())
{
    if (!looksLikeJet(path))
        throw SourceError(path, refusal());
    // Jet 3 text is in the office's code page; the offices this system serves use GBK.
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "GB18030");
    m_handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!m_handle->mdb)
        throw SourceError(path, refusal());
    MdbHandle *mdb = m_handle->mdb;
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d");
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw SourceError(path, refusal());
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            m_tables << QString::fromUtf8(entry->object_name);
    }
}

MdbReader::~MdbReader() = default;

QStringList MdbReader::tables() const
{
    return m_tables;
}

std::unique_ptr<SourceTable> MdbReader::table(const QString &name) const
{
    requireTable(name);
    return std::make_unique<MdbTable>(path(), m_handle->mdb, name);
}

} // namespace vek
