#pragma once

#include "RowKeys.h"

#include <QString>
#include <QVariantMap>
#include <atomic>

namespace vek {

class TDModule;

// The statement that reads every key of a record set in display order, so that another
// connection (a worker thread's) can read them. A set without row identity counts its
// rows instead: its keys are the positions 0 .. n-1.
struct KeyQuery {
    QString sql;
    QVariantMap binds;
    bool countOnly = false;

    // The same query with texts and values of its own, safe to hand to another thread.
    KeyQuery detached() const;
};

// Runs query on db. A set cancel flag stops the read between rows; the keys read so far
// are then returned and must not be used. Throws DbError.
RowKeys ReadRowKeys(TDModule &db, const KeyQuery &query, const std::atomic<bool> *cancel = nullptr);

// A copy of value that shares no data with it (texts and byte arrays copied).
QVariant DetachedValue(const QVariant &value);
QString DetachedText(const QString &text);

} // namespace vek
