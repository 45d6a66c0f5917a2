#pragma once

#include <QList>
#include <functional>

namespace vek {

class Prompter;
class RecordRules;
class RecordSet;
class TDModule;
class VekError;

// The record commands grid windows and data forms share: new records (plain, a copy of
// the current one, or carried), edit, delete, multi-row copy and delete, clear records,
// cancel. Their transactions, questions and messages live here; a window settles its own
// pending input first and then repaints what changed. Each command returns whether it
// changed anything; a refusal or failure has been told to the user already, in the
// system's words with the engine's reason beside them.
class RecordCommands {
public:
    // What the commands need of the window's view of the records.
    struct View {
        std::function<void()> beginAppend; // starts a new record the view shows; rs.insert() when empty
        std::function<void()> reload;       // re-reads every key after a batch rolled back; rs.refresh() when empty
    };

    RecordCommands(TDModule &db, Prompter &prompter, RecordSet &rs, RecordRules &rules, View view = {});

    // "携带": new records start as a copy of the current one.
    bool carry() const { return m_carry; }
    void setCarry(bool on) { m_carry = on; }

    // "添加", "插入" ("添加复制", "插入复制" with copy): true when a new record is pending.
    bool add(bool copy = false);
    // "修改": puts the current record into edit; true when it is.
    bool edit();
    // "删除": the current record, after the rules' question.
    bool remove();
    // "多行复制添加": a copy of each row, in the order given; all of them or none.
    bool copyRows(const QList<int> &rows);
    // "删除选择行": asks once, then deletes the rows in one transaction.
    bool removeRows(const QList<int> &rows);
    // "清空记录": asks, then deletes every record of the current set in one transaction.
    bool clear();
    // "取消": drops the pending edit or new record; true when there was one.
    bool cancel();

private:
    bool removeAfterAsking(const QString &question, const QString &failure, const std::function<void()> &removeRows);
    void reload();
    // Runs write: a rule's refusal has been told already; a database failure is told here,
    // as failure with the engine's reason (the engine's text alone when failure is empty).
    bool attempt(const QString &failure, const std::function<void()> &write);
    void reportFailure(const QString &message, const VekError &e);

    TDModule &m_db;
    Prompter &m_prompter;
    RecordSet &m_rs;
    RecordRules &m_rules;
    View m_view;
    bool m_carry = false;
};

} // namespace vek
