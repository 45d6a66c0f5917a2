// Fuzz target for SqlLexer and the one-statement check built on it. Under clang with
// -fsanitize=fuzzer this is a libFuzzer binary; otherwise FuzzDriver.cpp runs the
// inputs named on the command line (the committed corpus) through it once.
#include "platform/SqlLexer.h"
#include "platform/StoredStatement.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vek;

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "SqlLexer fuzz: %s\n", what);
        std::abort();
    }
}

void lexAll(const QString &text, SqlLexer::Features syntax)
{
    SqlLexer lex(text, syntax);
    qsizetype at = 0;
    for (int guard = 0;; ++guard) {
        check(guard <= text.size(), "more tokens than characters");
        const SqlToken t = lex.next();
        check(t.start == at, "a gap or an overlap between tokens");
        if (t.kind == SqlToken::End) {
            check(t.length == 0 && at == text.size(), "End before the end of the text");
            break;
        }
        check(t.length > 0, "an empty token");
        check(t.end() <= text.size(), "a token past the end");
        check(t.closed || t.end() == text.size(), "an unclosed token that stops early");
        const QString value = lex.value(t);
        if (t.isLiteral() || t.isQuotedName())
            check(value.size() <= t.length, "a value longer than its token");
        at = t.end();
    }
    check(lex.next().kind == SqlToken::End, "End does not repeat");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (SqlLexer::Features syntax : {SqlLexer::Sqlite, SqlLexer::Postgres, SqlLexer::AnySql, SqlLexer::FilterText})
        lexAll(text, syntax);
    // Two statements never pass for one: a line end closes a line comment, and anything
    // else left open already fails the first.
    for (const SqlLexer::Features syntax : {SqlLexer::Sqlite, SqlLexer::Postgres}) {
        if (StoredStatement::isSingle(text, syntax))
            check(!StoredStatement::isSingle(text + QStringLiteral("\n;select 1"), syntax), "a second statement passed");
    }
    return 0;
}
