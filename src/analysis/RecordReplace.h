#pragma once

#include "platform/Condition.h"

#include <QString>
#include <functional>
#include <optional>

namespace vek {

class Prompter;
class RecordRules;
class RecordSet;
class TDModule;

// "记录查找": whether a field's text v matches the typed text t. Exact text always
// matches; "摸糊查找" finds t anywhere in v ignoring case; without it "前方一致" wants v to
// begin with t, and with neither v must occur in t.
struct LocateOptions {
    bool fuzzy = true;
    bool prefix = true;
};
bool LocateMatches(const QString &v, const QString &t, const LocateOptions &o);

// "数据替换": what is searched and what it becomes.
struct ReplaceOptions {
    QString field;
    QString search;
    QString replacement;         // a text, or in field mode an expression over fields
    bool caseSensitive = true;   // "区分大小写"
    bool fuzzy = false;          // "摸糊查找": the search text anywhere in the value
    bool wholeContent = false;   // "整个内容": the whole value becomes the replacement
    bool fieldMode = false;      // "字段": every record, the expression's value
};
bool ReplaceMatches(const QString &v, const ReplaceOptions &o);

using FieldValueText = std::function<std::optional<QString>(const QString &field)>;
// The value to write for a record whose field holds v: the replacement for the whole
// value, or v with the first occurrence of the search text replaced (the rest of v keeps
// its case), or the expression's value. Nothing to write when the search text is not in
// v or the expression failed.
std::optional<QString> ReplacedValue(const QString &v, const ReplaceOptions &o, const FieldValueText &fieldText);

// The next row from `from` on whose field matches, or -1. Throws DbError.
int FindRow(RecordSet &rs, int from, const QString &field, const std::function<bool(const QString &)> &matches);

// "全部替换" over the records a window shows (its condition): one transaction, all or
// nothing. A plain text replacement on a field without record rules is one UPDATE;
// otherwise every matching record is saved through the window's rules, and a refusal
// (or a "no" to the length question) undoes the whole run. Returns the records written.
// Throws DbError or RecordRefused; nothing is written then.
class RecordReplace {
public:
    RecordReplace(TDModule &db, Prompter &prompter, const QString &table, Condition rows, RecordRules *rules);
    int replaceAll(const ReplaceOptions &o);
    // Whether the last run was one statement (for tests).
    bool lastRunWasOneStatement() const { return m_oneStatement; }

private:
    bool canRunAsOneStatement(const ReplaceOptions &o) const;
    int runAsOneStatement(const ReplaceOptions &o);
    int runRecordByRecord(const ReplaceOptions &o);
    bool lengthAccepted(int size, int longest);

    TDModule &m_db;
    Prompter &m_prompter;
    QString m_table;
    Condition m_rows;
    RecordRules *m_rules;
    bool m_oneStatement = false;
};

} // namespace vek
