#include "KeyQuery.h"

#include "Query.h"
#include "TDModule.h"

namespace vek {

QString DetachedText(const QString &text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

QVariant DetachedValue(const QVariant &value)
{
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
    Query q(db);
    // The server's driver reads a forward-only result one row per message; the keys
    // come far faster in one result, which is let go as soon as they are read.
    if (db.engine() == Engine::Postgres)
        q.raw().setForwardOnly(false);
    q.prepare(query.sql);
    for (auto it = query.binds.begin(); it != query.binds.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    if (query.countOnly) {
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
