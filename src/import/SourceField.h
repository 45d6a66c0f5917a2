#pragma once

#include "platform/ColumnInfo.h"

#include <QList>
#include <QString>

namespace vek {

// One field of a table in a file brought in from another program. Values of a row come
// as: text and memo QString, integers qlonglong, floats double, currency and fixed-point
// numbers (decimals > 0, or stored as decimal digits) their exact decimal text ("12.34",
// no fraction lost), booleans bool, dates
// QDate, date-times QDateTime, times QTime (timeOnly), binaries QByteArray, and an empty
// QVariant for NULL.
struct SourceField {
    QString name;
    ColumnInfo::Kind kind = ColumnInfo::Kind::Text;
    int size = 0;      // characters of text fields, digits of numbers; 0 when unknown
    int decimals = 0;  // digits after the point of fixed-point numbers
    bool timeOnly = false;
    bool autoIncrement = false;
    bool primaryKey = false;

    ColumnInfo toColumnInfo() const;
};

using SourceFieldList = QList<SourceField>;

} // namespace vek
