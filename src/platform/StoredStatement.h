#pragma once

#include "SqlLexer.h"

#include <QString>

namespace vek {

// Every statement the system runs holds exactly one statement: texts kept in the catalog
// (a lookup's FromTableSQL, an after-save statement) are run as written. Query checks
// each text as the engine it runs on reads quotes and comments: no ";" outside them (one
// at the end is dropped), no "$" outside quotes and no dollar quoting (it could hide
// one), nothing left open. On the server the engine's own parser refuses a second
// statement as well (see ServerStatement).
class StoredStatement {
public:
    static bool isSingle(const QString &text, SqlLexer::Features syntax);
    // The text without a final ";"; throws DbError when it holds more than one statement.
    static QString single(const QString &text, SqlLexer::Features syntax);
};

} // namespace vek
