#pragma once

#include "FormFieldPlan.h"
#include "FormModel.h"
#include "FormResource.h"

#include "grid/GridSession.h"
#include "grid/RecordCommands.h"
#include "platform/RecordHook.h"

#include <memory>

namespace vek {

// The widget-free state of one data form: its records (a query of its own, or the grid's
// record set when the form edits the grid's records), the rules and record commands on
// them, the field plan from the dictionary and the user's field rights, and the layout.
class FormSession {
public:
    // shared: the grid session whose records the form edits; nullptr opens the form's own.
    FormSession(AppContext &ctx, FormResource resource, GridSession *shared = nullptr);
    ~FormSession();
    FormSession(const FormSession &) = delete;
    FormSession &operator=(const FormSession &) = delete;

    // Opens the records (own query: through the standing filter, first rows at once and
    // the keys in the background), the rules, the plan and the layout. Throws DbError and
    // VekError (a definition file that is no form definition).
    void open();

    AppContext &context() { return m_ctx; }
    const FormResource &resource() const { return m_resource; }
    GridSession &grid() { return m_shared ? *m_shared : *m_own; }
    bool ownsRecords() const { return !m_shared; }
    RecordSet &records() { return grid().records(); }
    RecordRules &rules() { return grid().rules(); }
    RecordCommands &commands() { return *m_commands; }
    bool mayUpdate() { return rules().mayUpdate() && !records().readOnly(); }

    const FormFieldPlan &plan() const { return m_plan; }
    FormModel &model() { return m_model; }
    // The layout came from a definition file (or was changed): closing offers to save it.
    bool layoutChanged() const { return m_layoutChanged; }
    void setLayoutChanged(bool on) { m_layoutChanged = on; }
    // Saves the layout into the resource row and GroupText from the settings. Throws DbError.
    void saveLayout();

    // Values a new record takes from the form: UserId and TeacherCode the user's name,
    // ShareMemo the name padded to 16 characters; only fields the set has.
    static QList<QPair<QString, QString>> newRecordStamp(const QString &userName, const ColumnList &columns);

private:
    FormFieldFacts factsOf(const ColumnInfo &c);

    AppContext &m_ctx;
    FormResource m_resource;
    GridSession *m_shared = nullptr;
    std::unique_ptr<GridSession> m_own;
    std::unique_ptr<RecordCommands> m_commands;
    FormFieldPlan m_plan;
    FormModel m_model;
    bool m_layoutChanged = false;
    RecordHook::Handle m_stamp = 0;
};

} // namespace vek
