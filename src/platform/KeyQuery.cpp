/*
 * Reads every key of a record set, either parsed straight from a PostgreSQL result or through the
 * generic Query path. For non-count queries on Postgres, ReadRowKeys first tries ServerRows with
 * readServerKeys. When that result is missing or its first column has another type, it runs the
 * statement through Query, which also serves count-only sets. The Detached helpers copy texts and
 * byte arrays, so a KeyQuery handed to a worker thread shares no data with the original.
 */
#include "KeyQuery.h"

#include "Query.h"
#include "ServerRows.h"
#include "TDModule.h"

#include <charconv>
#include <libpq-fe.h>

namespace vek {

namespace {

// Keys straight from the server's text, as the driver would give them: whole numbers
// and texts. False for keys of any other type (the driver reads them then).
bool readServerKeys(PGresult *result, RowKeys &keys, const std::atomic<bool> *cancel)
{
    constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kChar = 1042, kVarchar = 1043;
    if (!result || PQnfields(result) < 1)
        return false;
    const Oid type = PQftype(result, 0);
    const bool whole = type == kInt8 || type == kInt2 || type == kInt4;
    if (!whole && type != kText && type != kChar && type != kVarchar)
        return false;
    const int rows = PQntuples(result);
    keys.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // (i & 1023) is zero at rows 0, 1024, 2048 and so on, so the flag is read once every 1024
        // rows.
        if (cancel && (i & 1023) == 0 && cancel->load(std::memory_order_relaxed))
            break;
        // A NULL key is kept as an invalid QVariant, so key positions stay aligned with rows.
        if (PQgetisnull(result, i, 0)) {
            keys.append(QVariant());
            continue;
        }
        const char *text = PQgetvalue(result, i, 0);
        const int length = PQgetlength(result, i, 0);
        qint64 n = 0;
        // A whole-number text that does not parse into qint64 is kept as a string instead.
        if (whole && std::from_chars(text, text + length, n).ec == std::errc())
            keys.appendInt(n);
        else
            keys.append(QVariant(QString::fromUtf8(text, length)));
    }
    return true;
}

} // namespace

QString DetachedText(const QString &text)
{
    // Copying from constData allocates a new buffer; a null text stays null rather than becoming
    // empty.
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

QVariant DetachedValue(const QVariant &value)
{
    // A null value stays a null value of the same type.
    if (value.isNull())
        return QVariant(value.metaType());
    switch (value.typeId()) {
    case QMetaType::QString:
        return QVariant(DetachedText(value.toString()));
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return QVariant(QByteArray(b.constData(), b.size()));
    }
    default:
        return value;
    }
}

KeyQuery KeyQuery::detached() const
{
    KeyQuery copy;
    copy.sql = DetachedText(sql);
    for (auto it = binds.begin(); it != binds.end(); ++it)
        copy.binds.insert(DetachedText(it.key()), DetachedValue(it.value()));
    copy.countOnly = countOnly;
    return copy;
}

RowKeys ReadRowKeys(TDModule &db, const KeyQuery &query, const std::atomic<bool> *cancel)
{
    RowKeys keys;
    if (db.engine() == Engine::Postgres && !query.countOnly) {
        const auto rows = ServerRows::run(db, query.sql, query.binds);
        if (rows && readServerKeys(rows->result(), keys, cancel))
            return keys;
        // The fallback starts from an empty key set.
        keys.clear();
    }
    Query q(db);
    // The server's driver reads a forward-only result one row per message; the keys
    // come far faster in one result, which is let go as soon as they are read.
    if (db.engine() == Engine::Postgres)
        q.raw().setForwardOnly(false);
    q.prepare(query.sql);
    q.bind(query.binds);
    q.exec();
    if (query.countOnly) {
        // The count is the first column of the only row; no row gives zero positions.
        keys.fillPositions(q.next() ? q.value(0).toLongLong() : 0);
        return keys;
    }
    qint64 n = 0;
    for (int i = 0; q.next(); ++i) {
        if (cancel && (i & 1023) == 0 && cancel->load(std::memory_order_relaxed))
            break;
        const QVariant k = q.value(0);
        if (keys.integers() && RowKeys::integral(k, &n))
            keys.appendInt(n);
        else
            keys.append(k);
    }
    q.raw().finish();
    return keys;
}

} // namespace vek
