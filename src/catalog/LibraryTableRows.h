#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vek {

class TDModule;

// The rows of one table carried from a library on one engine to the same table on the
// other, within the target's open transaction: to the server through COPY, into a file
// through one prepared insert. Used by LibraryCopy.
class LibraryTableRows {
public:
    // Rows so far; false cancels.
    using Progress = std::function<bool(qint64 rows)>;
    // Copies the columns both tables have. table as the source's schema spells it; the
    // target's is found by the target's own rules (quoteIdent). The rows the target took
    // (as the server reports them, or as inserted into a file), or nothing when cancelled.
    // Throws DbError.
    static std::optional<qint64> copy(TDModule &from, TDModule &to, const QString &table, const Progress &progress);
    // Each identity column of the target goes on where the source's would have: after
    // the highest key copied, or further when the source's sequence had gone further.
    // Throws DbError.
    static void carrySequences(TDModule &from, TDModule &to, const QString &table);
};

} // namespace vek
