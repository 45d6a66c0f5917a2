/*
 * Shows one detail link as a page: a library table through GridViewModel, or an external file
 * through FileDetailModel, narrowed to the rows of the current master record. setMaster stores the
 * wanted master as m_target and marks the page pending when it differs from what was last applied.
 * apply then copies m_target into m_applied and either narrows the rows or shows none with a
 * warning. open must run first, because it builds m_model and apply does nothing without it. For
 * tables, hooks on the record set refuse inserts and edits while the page is read-only, and fill a
 * new row's link fields from the applied master.
 */
#include "DetailPage.h"

#include "FileDetailModel.h"

#include "grid/GridViewModel.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/RecordSet.h"
#include "platform/StoredFilter.h"
#include "platform/TDModule.h"

#include <QFileInfo>

namespace vek {

namespace {

QString invalidLinkText(const DetailLink &l)
{
    return QStringLiteral("子表“%1”的关联项定义不完整，不显示记录").arg(l.title);
}

QString failedLinkText(const DetailLink &l, const QString &reason)
{
    return QStringLiteral("子表“%1”的关联条件无法使用，不显示记录：%2").arg(l.title, reason);
}

} // namespace

DetailPage::DetailPage(TDModule &db, DetailLink link) : m_db(db), m_link(std::move(link)) {}

// The hooks capture this, so they are detached here while m_table, a member, is still alive.
DetailPage::~DetailPage()
{
    if (RecordSet *rs = records()) {
        rs->onNewRecord.remove(m_newRecordHook);
        rs->beforeInsert.remove(m_insertHook);
        rs->beforeEdit.remove(m_editHook);
    }
}

RecordSet *DetailPage::records() const
{
    return m_table ? &m_table->records() : nullptr;
}

void DetailPage::open()
{
    if (m_link.isFile())
        openFile();
    else
        openTable();
    // A table opens with a condition that matches nothing, so no rows show until apply. Whole mode
    // applies at once; linked modes wait for setMaster, and m_everApplied being false makes the
    // first setMaster count as a change.
    m_pending = true;
    m_everApplied = false;
    if (m_link.mode() == DetailLink::Mode::Whole) {
        // Nothing to follow: every row under the filter from the start.
        m_target.hasRecord = true;
        apply();
    }
}

void DetailPage::openTable()
{
    const SqlDialect &d = m_db.dialect();
    m_standing = ReadStoredFilter(d, m_link.filter); // a filter it cannot read: the page does not open
    auto model = std::make_unique<GridViewModel>(m_db);
    // actualTableName gives the table as the database spells it; an empty result means no such
    // table.
    const QString table = m_db.actualTableName(m_link.table);
    if (table.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(m_link.table));
    const Condition none = Condition::never();
    model->open(table, {}, none.sql(), none.binds());
    m_table = std::move(model);
    m_model = m_table.get();
    RecordSet &rs = m_table->records();
    // Both hooks throw so the record set refuses the change with the page's message.
    m_insertHook = rs.beforeInsert.add([this](RecordSet &) {
        if (readOnly())
            throw RecordRefused(refusedText());
    });
    m_editHook = rs.beforeEdit.add([this](RecordSet &) {
        if (readOnly())
            throw RecordRefused(refusedText());
    });
    // A new detail row belongs to the master on screen.
    m_newRecordHook = rs.onNewRecord.add([this](RecordSet &set) {
        // Fields take the detail table's spelling; if any is missing the list is empty and nothing
        // is filled. Values come by position from m_applied, the master last applied, not from the
        // latest target.
        const QStringList fields = resolvedDetailFields();
        for (int i = 0; i < fields.size() && i < m_applied.values.size(); ++i)
            set.setValue(fields[i], m_applied.values[i]);
    });
}

void DetailPage::openFile()
{
    QString path = m_link.table.trimmed();
    // The stored path is resolved first; when that yields nothing, the trimmed text is used as it
    // stands.
    const QString resolved = AppPaths::resolveStoredPath(path);
    if (!resolved.isEmpty())
        path = resolved;
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件不存在: %1").arg(m_link.table));
    auto model = std::make_unique<FileDetailModel>();
    model->load(path);
    m_file = std::move(model);
    m_model = m_file.get();
}

// Whole mode ignores the master and reports no change. Values are read only for an existing, saved
// record. A failure on any master field keeps its message in problem and drops every value, and
// apply turns that into a warning. The return is true before the first apply, and after it only
// when the target differs from m_applied.
bool DetailPage::setMaster(const MasterView &master)
{
    if (m_link.mode() == DetailLink::Mode::Whole)
        return false;
    Target t;
    t.hasRecord = master.hasRecord;
    t.isNew = master.isNew;
    if (t.hasRecord && !t.isNew) {
        for (const QString &f : m_link.masterFields()) {
            try {
                t.values << master.value(f);
            } catch (const VekError &e) {
                t.problem = e.message();
                t.values.clear();
                break;
            }
        }
    }
    m_target = t;
    m_pending = !m_everApplied || !(m_target == m_applied);
    return m_pending;
}

// Files, an unopened page and any warning are read-only. A linked page is writable only while an
// existing, saved master is applied, so every new detail row gets that master's key; Whole mode
// follows the record set.
bool DetailPage::readOnly() const
{
    if (m_file || !m_table)
        return true;
    if (!m_warning.isEmpty())
        return true;
    if (m_link.mode() == DetailLink::Mode::Whole)
        return m_table->records().readOnly();
    return !m_applied.hasRecord || m_applied.isNew || m_table->records().readOnly();
}

// Matches each link field without regard to case against the open columns and returns each
// column's own spelling: link field custid against column CustID gives CustID. Any field not found
// makes the whole result empty, which callers treat as a broken link.
QStringList DetailPage::resolvedDetailFields()
{
    QStringList out;
    for (const QString &f : m_link.detailFields()) {
        int i = -1;
        if (m_table) {
            const ColumnList &cols = m_table->records().columns();
            for (int c = 0; c < cols.size() && i < 0; ++c) {
                if (cols[c].name.compare(f, Qt::CaseInsensitive) == 0)
                    i = c;
            }
            if (i < 0)
                return {};
            out << cols[i].name;
        } else if (m_file) {
            i = m_file->fieldIndex(f);
            if (i < 0)
                return {};
            out << m_file->fields()[i];
        }
    }
    return out;
}

void DetailPage::setCondition(const Condition &c)
{
    // Following the master re-reads only the keys; a record set in any other state is
    // opened afresh.
    if (m_table->records().state() == RecordSet::State::Browse)
        m_table->requery(c.sql(), c.binds());
    else
        m_table->setCondition(c.sql(), c.binds());
}

void DetailPage::showNone(const QString &warning)
{
    // A kept warning makes readOnly true until the next apply clears it.
    m_warning = warning;
    if (m_file) {
        m_file->showNone();
        return;
    }
    if (!m_table)
        return;
    const Condition none = Condition::never();
    try {
        setCondition(none);
    } catch (const VekError &) {
        // The table shows what it held; the warning says the rows are not the master's.
    }
}

void DetailPage::apply()
{
    // With nothing pending, repeated calls after one setMaster run the query only once.
    if (!m_model || !m_pending)
        return;
    m_pending = false;
    m_everApplied = true;
    m_applied = m_target;
    // The warning is cleared before each attempt, so a link that now works becomes editable again.
    m_warning.clear();
    // Invalid links and master read problems are handled before any query runs.
    if (m_link.mode() == DetailLink::Mode::Invalid) {
        showNone(invalidLinkText(m_link));
    } else if (m_link.mode() == DetailLink::Mode::Linked && !m_applied.problem.isEmpty()) {
        showNone(failedLinkText(m_link, m_applied.problem));
    } else if (m_file) {
        applyFile();
    } else {
        applyTable();
    }
    // Runs last, so it sees any warning set by the branches above.
    if (m_table)
        m_table->setEditable(!readOnly());
}

void DetailPage::applyTable()
{
    // Starts from the standing filter: Whole mode shows the filtered table, and Linked adds the
    // key equalities on top.
    Condition c = m_standing;
    if (m_link.mode() == DetailLink::Mode::Linked) {
        const QStringList fields = resolvedDetailFields();
        if (fields.isEmpty()) {
            showNone(failedLinkText(m_link, QStringLiteral("子表没有关联项 %1").arg(m_link.detailFields().join(", "))));
            return;
        }
        // A new master, or no master at all, shows no rows and no warning.
        if (!m_applied.hasRecord || m_applied.isNew) {
            showNone({});
            return;
        }
        // A copy carrying the resolved spellings feeds condition(), so the names are quoted as the
        // detail table spells them.
        DetailLink resolved = m_link;
        resolved.detailField1 = fields.value(0);
        resolved.detailField2 = fields.value(1);
        try {
            c = c && resolved.condition(m_db.dialect(), m_applied.values);
        } catch (const VekError &e) {
            showNone(failedLinkText(m_link, e.message()));
            return;
        }
    }
    try {
        setCondition(c);
    } catch (const VekError &e) {
        showNone(failedLinkText(m_link, e.message()));
    }
}

// A file cannot take a filter, so any standing filter shows no rows with a warning. A missing link
// column also warns. Otherwise select receives the column indexes and the master values in the
// same order.
void DetailPage::applyFile()
{
    if (!m_standing.isEmpty() || !m_link.filter.trimmed().isEmpty()) {
        showNone(QStringLiteral("子表“%1”是外部文件，不能使用条件“%2”").arg(m_link.title, m_link.filter.trimmed()));
        return;
    }
    if (m_link.mode() == DetailLink::Mode::Whole) {
        m_file->showAll();
        return;
    }
    if (!m_applied.hasRecord || m_applied.isNew) {
        m_file->showNone();
        return;
    }
    QList<int> columns;
    for (const QString &f : m_link.detailFields()) {
        const int i = m_file->fieldIndex(f);
        if (i < 0) {
            showNone(failedLinkText(m_link, QStringLiteral("子表没有关联项 %1").arg(f)));
            return;
        }
        columns << i;
    }
    m_file->select(columns, m_applied.values);
}

} // namespace vek
