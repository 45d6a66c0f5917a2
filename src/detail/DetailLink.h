#pragma once

#include "platform/Condition.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vek {

class SqlDialect;

// One row of usys_mastdetail: a detail table shown under a resource's records, linked
// to the current master record by one or two pairs of fields.
struct DetailLink {
    int resourceId = 0;
    int detailId = 0;
    QString table; // a table of the library, or the path of a .dbf / .db file
    QString title;
    QString masterField1, detailField1, masterField2, detailField2;
    QString filter; // the page's standing filter, kept under the link

    // Whole: no link at all (every row under the filter). Linked: the first pair, and
    // the second when both its fields are given. Invalid: a pair given by half, which
    // must never show the whole table.
    enum class Mode { Whole, Linked, Invalid };
    Mode mode() const;
    // The linked pairs' fields, trimmed (empty unless Linked).
    QStringList masterFields() const;
    QStringList detailFields() const;
    // A dBase or Paradox file rather than a table of the library.
    bool isFile() const;

    // The link under values (one per linked pair, typed as the master holds them), the
    // detail fields named as the detail table spells them. A NULL value matches no row:
    // a master without a key has no details. Throws DbError for a name it cannot quote.
    Condition condition(const SqlDialect &d, const QVariantList &values) const;

    // How an empty link field box is stored.
    static QString storedField(const QString &text);

private:
    QStringList linkedFields(const QString &first, const QString &second) const;
};

} // namespace vek
