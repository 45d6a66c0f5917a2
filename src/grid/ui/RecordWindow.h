#pragma once

#include "dictionary/DictionaryKey.h"
#include "platform/Condition.h"
#include "security/RightsRecord.h"

#include <QHash>
#include <QString>
#include <functional>

class QAction;

namespace vek {

class RecordRules;
class RecordSet;

// The rows a record window shows, for the tools that question them (duplicate check,
// query, find and replace, statistics).
struct RecordSource {
    int resourceId = 0;
    QString title;
    QString table;
    Condition rows;               // every condition the window's rows are under
    DictionaryKey dictionary;     // where the fields' captions come from
    RecordRules *rules = nullptr; // the window's rules: rights and the delete question
    RecordSet *records = nullptr; // the window's own records, as shown
    bool isValid() const { return !table.isEmpty(); }
};

// A window the opener shows for a resource. Windows are told apart by the resource's
// catalog id (titles need not be unique); 0 for a window of no catalog row.
class ResourceWindow {
public:
    virtual ~ResourceWindow() = default;
    virtual int resourceId() const = 0;
    virtual QString resourceTitle() const = 0;
    // Waits for what the window reads in the background (unattended runs, before a grab).
    virtual void finishLoading() {}
};

// The record commands the shell's menus and record tool bar send to the current window.
enum class RecordCommand {
    First, Prior, Next, Last,
    Add, Insert, AddCopy, InsertCopy, MultiCopy, Delete, MultiDelete, Clear, Cancel,
    Refresh, FilterFind, GroupView,
    EnterMode, // check: Enter moves across the record (on) or down (off)
    Carry,     // check: new records start as a copy of the current one
    PrintPreview, Print, PrintSetup, Export,
    ImportAppend, ImportInsert, // "数据追加" / "数据插入" from a file
    // "文件操作": the picture or attachment of the field clicked last
    InsertPicture, ClearPicture, InsertAttachment, OpenAttachment, DeleteAttachment,
};

// What the shell does with a pending edit before the window is left or closed.
enum class SettleChoice {
    Ask,     // save it through the rules; when they refuse, ask: save, discard or stay
    Discard, // drop it
};

// A window that shows records (grid application, data form, module windows with a record
// set). The main window's menus and tool bars talk only to this.
class RecordWindow : public ResourceWindow {
public:
    // Settles a pending edit; false when the user stays with it.
    virtual bool settle(SettleChoice choice) = 0;
    // "编辑": the window takes typed input only while it is on; turning it off settles first.
    virtual bool editMode() const = 0;
    virtual bool setEditMode(bool on) = 0;
    virtual RightsRecord rights() const = 0;

    // Which commands the window has, whether each may be used now, the state of a check.
    virtual bool supports(RecordCommand command) const = 0;
    virtual bool isEnabled(RecordCommand command) const = 0;
    virtual bool isChecked(RecordCommand command) const = 0;
    // Runs a command as the window's own button would, rights checked by the command.
    virtual void run(RecordCommand command) = 0;
    // False while the window shows something other than its records (a school mode's list):
    // the shell's record commands then leave it alone.
    virtual bool takesRecordCommands() const { return true; }
    // The rows the window shows; invalid when it shows none of a table.
    virtual RecordSource recordSource() const { return {}; }
    // The query builder's result: the window's rows narrowed by condition, in order;
    // an empty condition and order show the normal rows again. False when the rows could
    // not be read (the reason is in error) — the window then shows what it showed.
    virtual bool showQuery(const Condition &condition, const QString &orderBy, QString *error)
    {
        Q_UNUSED(condition);
        Q_UNUSED(orderBy);
        Q_UNUSED(error);
        return false;
    }
    // Whether the rows shown are a query builder's result.
    virtual bool showsQuery() const { return false; }
    // Puts value into field of the current record as typing it would (only in edit
    // mode); it is saved when the record is left. False with the reason when refused.
    virtual bool setCurrentValue(const QString &field, const QVariant &value, QString *error)
    {
        Q_UNUSED(field);
        Q_UNUSED(value);
        Q_UNUSED(error);
        return false;
    }
    // Makes row (of recordSource().records) the current record, as a click would; false
    // when the pending edit stays.
    virtual bool showRow(int row)
    {
        Q_UNUSED(row);
        return false;
    }

    // The detail links of the resource changed (the link editor): build its pages again.
    virtual void reloadDetails() {}

    // The shell listens here for changes of edit mode and checks.
    void setStateListener(std::function<void()> listener) { m_listener = std::move(listener); }

protected:
    void notifyStateChanged() const
    {
        if (m_listener)
            m_listener();
    }

private:
    std::function<void()> m_listener;
};

// A record window whose commands are actions of its own: a shell command triggers the
// window's action (which checks the user's rights as a click would) and is enabled and
// checked as that action is; "取消" discards the pending edit.
class ActionRecordWindow : public RecordWindow {
public:
    bool supports(RecordCommand command) const override;
    bool isEnabled(RecordCommand command) const override;
    bool isChecked(RecordCommand command) const override;
    void run(RecordCommand command) override;

protected:
    void bindCommand(RecordCommand command, QAction *action) { m_actions.insert(int(command), action); }

private:
    QHash<int, QAction *> m_actions;
};

} // namespace vek
