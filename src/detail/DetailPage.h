#pragma once

#include "DetailLink.h"
#include "MasterView.h"

#include "platform/RecordHook.h"

#include <QAbstractItemModel>
#include <memory>
#include <optional>

namespace vek {

class FileDetailModel;
class GridViewModel;
class RecordSet;
class TDModule;

// One detail page: the rows of the detail table under its standing filter and the link
// to the master's current record, as a lazy record set (or, for a dBase / Paradox file,
// the file's rows read-only). Taking a master record is cheap; the rows are read again
// by apply(), so a window reads at once only the page on screen.
//
// A link that cannot be applied (given by half, a field that is not there, a value the
// engine refuses) leaves the page empty with a warning: it never shows the whole table.
// While the master is a new record not yet saved, the page is empty and read-only; a
// new detail row takes the master's link values.
class DetailPage {
public:
    DetailPage(TDModule &db, DetailLink link);
    ~DetailPage();
    DetailPage(const DetailPage &) = delete;
    DetailPage &operator=(const DetailPage &) = delete;

    // Opens the table, empty until a master record is taken (every row under the
    // filter when the page has no link). Throws VekError when it cannot be opened.
    void open();
    bool isOpen() const { return m_model != nullptr; }

    const DetailLink &link() const { return m_link; }
    QAbstractItemModel *model() const { return m_model; }
    // The library table's model and record set; null for a file (or before open()).
    GridViewModel *tableModel() const { return m_table.get(); }
    RecordSet *records() const;

    // Takes the master's current record; true when the rows must be read again.
    bool setMaster(const MasterView &master);
    bool pending() const { return m_pending; }
    // Reads the rows for the master taken last, when that changed. Never throws.
    void apply();

    // Nothing may be added or changed: a file, a new master, a link that cannot hold.
    bool readOnly() const;
    // Why the page shows no rows where it should, or empty.
    QString warning() const { return m_warning; }
    // The link values the rows were read for.
    QVariantList linkValues() const { return m_applied.values; }

    static QString refusedText() { return QStringLiteral("主表记录尚未保存，不能编辑子表记录"); }

private:
    struct Target {
        bool hasRecord = false;
        bool isNew = false;
        QVariantList values;
        QString problem; // a master field that could not be read
        bool operator==(const Target &o) const
        {
            return hasRecord == o.hasRecord && isNew == o.isNew && values == o.values && problem == o.problem;
        }
    };
    void openTable();
    void openFile();
    void applyTable();
    void applyFile();
    void showNone(const QString &warning);
    void setCondition(const Condition &c);
    // The detail fields as the table spells them; empty with m_warning set when one is missing.
    QStringList resolvedDetailFields();

    TDModule &m_db;
    DetailLink m_link;
    std::unique_ptr<GridViewModel> m_table;
    std::unique_ptr<FileDetailModel> m_file;
    QAbstractItemModel *m_model = nullptr;
    Condition m_standing;
    Target m_target;
    Target m_applied;
    bool m_pending = true;
    bool m_everApplied = false;
    QString m_warning;
    RecordHook::Handle m_newRecordHook = 0, m_insertHook = 0, m_editHook = 0;
};

} // namespace vek
