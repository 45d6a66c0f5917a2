#pragma once

#include "platform/ColumnInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace vek {

class Prompter;
class RecordSet;
class SourceTable;

// One field of a grid's record set as an import sees it.
struct GridImportField {
    QString name;          // the record set's field
    QString caption;       // the title the grid shows, which a CSV header names
    bool writable = true;  // false: auto-increment, calculated or read-only, never filled
};

// "数据追加" / "数据插入": copies the records of a file (.csv, .xls, .xlsx, .dbf, .db) into
// the table a grid shows, one record at a time through its record set, so the record
// rules hung there (defaults, required and unique checks, the after-save statement)
// pass on each. A record the rules refuse stops the import with the rule's message; the
// records saved before it stay, and the count reported is the records saved.
class GridImport {
public:
    enum class Mode { Append, Insert };
    // Records saved so far; false cancels (the records saved stay).
    using Progress = std::function<bool(qint64 saved)>;

    GridImport(RecordSet &rs, Prompter &prompter, QList<GridImportField> fields);

    // The command once the file is chosen: the questions, the copy and its report.
    // Returns the records saved, or nothing when nothing was copied because the user
    // said no or the file does not fit (each told to the user already).
    std::optional<qint64> run(const QString &path, Mode mode, const Progress &progress = {});
    // The table of a file with several (a workbook's sheet); the first when empty.
    void setSourceTable(const QString &name) { m_sourceTable = name; }
    // Whether the last run copied every record of the file (no refusal, failure or cancel).
    bool finished() const { return m_finished; }

    // For each column of a CSV header, the field of that caption (exactly, then the
    // field's own name, then either in any letter case), or -1. At most 1023 columns
    // are mapped; fields that are not writable are never a column's target.
    static QList<int> mapHeader(const QStringList &header, const QList<GridImportField> &fields);
    // Whether each field has the name of the source field at its position (a shorter
    // source is no difference).
    static bool samePositions(const QStringList &target, const QStringList &source);
    // For each target field, the source field of its name (exactly, then in any letter
    // case), or -1.
    static QList<int> byName(const QStringList &target, const QStringList &source);
    // A value of a file made fit for column: nothing when the column rejects it (a
    // text that is no number for a number column, no date for a date column).
    static std::optional<QVariant> valueFor(const ColumnInfo &column, const QVariant &value);
    // The grid export writes a memo's line breaks as "#".
    static QString memoFromCsv(const QString &text);

    static QString noTableMessage() { return QStringLiteral("没发现表！"); }
    static QString differentQuestion() { return QStringLiteral("导入的表和当前表数据结构不同，要继续使用导入功能吗？"); }
    static QString confirmQuestion() { return QStringLiteral("确定要导入数据吗？"); }
    static QString noNamesakeMessage();
    static QString csvMismatchMessage() { return QStringLiteral("导入的数据和当前表数据结构不同，导入失败！"); }
    static QString importedMessage(qint64 saved) { return QStringLiteral("共导入%1条数据").arg(saved); }

private:
    std::optional<qint64> runCsv(const QString &path, const Progress &progress);
    std::optional<qint64> runTable(SourceTable &source, const Progress &progress);
    // Copies each row; map[i] is the source column of field i or -1. Returns the records
    // saved; a refusal or failure has been told.
    qint64 copyRows(SourceTable &source, const QList<int> &map, bool csv, const Progress &progress);
    QStringList fieldNames() const;

    RecordSet &m_rs;
    Prompter &m_prompter;
    QList<GridImportField> m_fields;
    Mode m_mode = Mode::Append;
    QString m_sourceTable;
    bool m_finished = false;
};

} // namespace vek
