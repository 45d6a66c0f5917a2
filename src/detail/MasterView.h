#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace vek {

class RecordSet;

// What a detail page needs of the master's current record.
struct MasterView {
    bool hasRecord = false; // a record is current
    bool isNew = false;     // a new record not saved yet
    // The value of a master field (the edit buffer while editing); throws DbError for a
    // field the master does not have.
    std::function<QVariant(const QString &)> value;

    static MasterView of(RecordSet &master);
};

} // namespace vek
