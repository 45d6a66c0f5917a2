#include "StoredStatement.h"

#include "platform/DbError.h"
#include "platform/SqlLexer.h"

namespace vek {

namespace {

QString withoutFinalSemicolon(const QString &text)
{
    QString t = text.trimmed();
    while (t.endsWith(';'))
        t = t.chopped(1).trimmed();
    return t;
}

bool singleAs(QStringView s, SqlLexer::Features syntax)
{
    SqlLexer lex(s, syntax);
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        // An open quote or comment would swallow whatever the engine makes of the rest;
        // dollar quoting is refused outright, as quotes the system never writes.
        if (!t.closed || t.kind == SqlToken::DollarString)
            return false;
        if (t.isOpaque())
            continue;
        const QStringView raw = lex.raw(t);
        if (raw.contains(QLatin1Char(';')) || raw.contains(QLatin1Char('$')))
            return false;
    }
    return true;
}

} // namespace

bool StoredStatement::isSingle(const QString &text, SqlLexer::Features syntax)
{
    return singleAs(withoutFinalSemicolon(text), syntax);
}

QString StoredStatement::single(const QString &text, SqlLexer::Features syntax)
{
    if (!isSingle(text, syntax))
        throw DbError(QStringLiteral("语句只能有一条: %1").arg(text.trimmed()));
    return withoutFinalSemicolon(text);
}

} // namespace vek
