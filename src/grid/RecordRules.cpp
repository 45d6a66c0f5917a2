/*
 * Enforces the user's rights and the field dictionary's rules on a RecordSet through its hooks.
 * setUp reads the rights and builds the lists of default, unique, automatic-number, required and
 * range fields. attach subscribes the on... methods, which fill new records, snapshot unique texts
 * when an edit starts, check a record before it posts and run the resource's after-save statement
 * after it posts. A failed check shows its message and throws RecordRefused, which stops the
 * record set's operation. onAfterPost marks the after-save hint when the database commits, and
 * onAfterCommit shows it.
 */
#include "RecordRules.h"
#include "RecordValues.h"

#include "catalog/IncrementCode.h"
#include "dictionary/DictionaryKey.h"
#include "dictionary/FieldList.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "security/Permissions.h"

#include <algorithm>
#include <QDate>
#include <QDateTime>
#include <optional>

namespace vek {

using namespace rules;

namespace {

// One savepoint name serves every save, because the savepoint is released on both the success and
// the failure path before the statement's method returns.
const char *const kSavepoint = "vek_after_save";

QString caption()
{
    return Prompter::systemCaption();
}

// Right::Export breaks out of the switch, and the text after it also covers any value the switch
// does not name.
QString rightText(Right r)
{
    switch (r) {
    case Right::Add:
        return QStringLiteral("你没有添加的权利！");
    case Right::Delete:
        return QStringLiteral("你没有删除的权利！");
    case Right::Browse:
        return QStringLiteral("你没有浏览的权利！");
    case Right::Update:
        return QStringLiteral("你没有编辑的权利！");
    case Right::Print:
        return QStringLiteral("你没有打印的权利！");
    case Right::Export:
        break;
    }
    return QStringLiteral("你没有输出的权利！");
}

} // namespace

RecordRules::RecordRules(TDModule &db, Prompter &prompter, const Clock &clock, const CurrentUser &user,
                         RuleResource resource)
    : m_db(db), m_prompter(prompter), m_clock(clock), m_user(user), m_resource(std::move(resource))
{
}

RecordRules::RecordRules(const AppContext &ctx, RuleResource resource)
    : RecordRules(ctx.db, ctx.prompter, ctx.clock, ctx.user, std::move(resource))
{
}

void RecordRules::setUp(const RecordSet &rs)
{
    m_setUpError.clear();
    // Only the first failure is kept; later failures leave m_setUpError unchanged.
    auto note = [this](const QString &what) {
        if (m_setUpError.isEmpty())
            m_setUpError = QStringLiteral("记录规则未能全部载入: ") + what;
    };
    // Each step runs on its own, so a lookup that throws leaves its list as cleared below while
    // the later steps still run.
    auto guarded = [&](auto step) {
        try {
            step();
        } catch (const DbError &e) {
            note(e.message());
        } catch (const std::exception &e) {
            note(QString::fromUtf8(e.what()));
        }
    };

    // Rights first, failing closed: a user whose rights cannot be read may not write.
    m_mayUpdate = !m_user.rightsInForce();
    // With rights in force this grants nothing until both Permissions reads succeed, because
    // m_rights and m_mayUpdate are assigned only after both return; with rights not in force every
    // right is granted.
    m_rights = RightsRecord::all(!m_user.rightsInForce());
    if (m_user.rightsInForce()) {
        guarded([&] {
            const Permissions permissions(m_db, m_user);
            const bool update = permissions.updateRight(m_resource.id).update;
            m_rights = permissions.resourceRights(m_resource.id);
            m_mayUpdate = update;
        });
    }

    // The range loop below walks these columns, skipping Blob columns.
    m_columns = rs.columns();
    m_defaults.clear();
    m_required = {};
    m_unique.clear();
    m_autoAdd.clear();
    m_ranges.clear();
    // Run again when the window is activated: an edit begun before keeps the texts its
    // unique fields had, or a record sharing an old text could no longer be saved.
    if (rs.state() != RecordSet::State::Edit)
        m_snapshot.clear();
    QStringList names;
    for (const ColumnInfo &c : m_columns)
        names << c.name;
    const FieldList fields(names);
    const DictionaryKey key(m_resource.title, rs.table());
    FieldDictionary dict(m_db);
    guarded([&] { m_defaults = dict.GetDefaultValues(key, fields, m_user.name); });
    guarded([&] { m_unique = dict.GetUniqueFields(key, fields); });
    guarded([&] { m_autoAdd = dict.GetAutoAddFields(key, fields); });
    guarded([&] { m_required = dict.GetRequiredFields(key, fields); });
    // Only columns whose dictionary info has a range add an entry, one per column.
    guarded([&] {
        for (const ColumnInfo &c : m_columns) {
            if (c.kind == ColumnInfo::Kind::Blob)
                continue;
            const FieldInputInfo info = dict.GetFieldInputInfo(key, c.name);
            if (info.hasRange())
                m_ranges << Range{c.name, {info.minValue, info.maxValue}};
        }
    });
}

void RecordRules::attach(RecordSet &rs)
{
    // Listeners earlier put on rs are dropped first, so attaching twice does not run each rule
    // twice.
    detach(rs);
    const auto listen = [&](RecordHook RecordSet::*hook, void (RecordRules::*rule)(RecordSet &)) {
        // Each entry keeps the hook's member pointer beside its handle, which detach needs to find
        // the right hook to remove it from.
        m_listeners.emplace_back(hook, (rs.*hook).add([this, rule](RecordSet &r) { (this->*rule)(r); }));
    };
    listen(&RecordSet::beforeInsert, &RecordRules::onBeforeInsert);
    listen(&RecordSet::onNewRecord, &RecordRules::onNewRecord);
    listen(&RecordSet::beforeEdit, &RecordRules::onBeforeEdit);
    listen(&RecordSet::beforePost, &RecordRules::onBeforePost);
    listen(&RecordSet::afterPost, &RecordRules::onAfterPost);
    listen(&RecordSet::afterCommit, &RecordRules::onAfterCommit);
    listen(&RecordSet::beforeDelete, &RecordRules::onBeforeDelete);
}

// remove returns whether rs held the handle; only those entries leave m_listeners, so listeners on
// other sets stay and can be detached later.
void RecordRules::detach(RecordSet &rs)
{
    // Handles are unique across sets: what rs does not hold belongs to another set.
    std::erase_if(m_listeners, [&rs](const auto &l) { return (rs.*l.first).remove(l.second); });
}

// Shows the text and then throws, so a hook that calls this aborts the record set's operation, and
// nothing after the call in that hook runs.
void RecordRules::refuse(const QString &text, Prompter::Icon icon)
{
    m_prompter.message(caption(), text, icon);
    throw RecordRefused(text);
}

void RecordRules::requireRight(Right right)
{
    // Add and Delete also need the update right through mayAdd and mayDelete; Update uses the
    // right read by updateRight in setUp; the other rights come straight from m_rights.
    bool allowed = false;
    switch (right) {
    case Right::Add:
        allowed = mayAdd();
        break;
    case Right::Delete:
        allowed = mayDelete();
        break;
    case Right::Update:
        allowed = m_mayUpdate;
        break;
    default:
        allowed = m_rights.get(right);
        break;
    }
    // The warning is shown before the throw, so callers that catch the exception only need to
    // return false.
    if (!allowed) {
        m_prompter.message(caption(), rightText(right), Prompter::Icon::Warning);
        throw RightsRefused(rightText(right));
    }
}

QString RecordRules::afterSaveHint() const
{
    return m_resource.afterSaveHint.isEmpty() ? QStringLiteral("记录更新成功!") : m_resource.afterSaveHint;
}

void RecordRules::onBeforeInsert(RecordSet &rs)
{
    requireRight(Right::Add);
    // Reset on every insert, so a group value read for an earlier record never reaches this one's
    // number.
    m_groupValue = QVariant();
    const QString group = m_resource.numberingGroupField.trimmed();
    if (!m_enabled || group.isEmpty() || rs.columnIndex(group) < 0)
        return;
    try {
        // Read before the insert, while rs still sits on the current record, so the new record is
        // numbered within the current record's group.
        m_groupValue = rs.value(group);
    } catch (const std::exception &) {
        m_groupValue = QVariant();
    }
}

void RecordRules::assign(RecordSet &rs, const QString &field, const QVariant &value)
{
    // Fields that rs lacks, values columnValue cannot convert (e.g. "abc" for an Integer column)
    // and writes that throw are all skipped silently, so one bad value never stops the others.
    const int i = rs.columnIndex(field);
    if (i < 0)
        return;
    const std::optional<QVariant> v = columnValue(rs.columns().at(i), value);
    if (!v)
        return;
    try {
        rs.setValue(field, *v);
    } catch (const std::exception &) {
        // The field cannot take it: only this field is skipped.
    }
}

QVariant RecordRules::autoNumber(const RecordSet &rs, const ColumnInfo &column) const
{
    const QDateTime now = m_clock.now();
    // Date and time columns take the current moment rather than a counted number; a DateTime
    // column gets today's date at 00:00.
    if (column.kind == ColumnInfo::Kind::Date)
        return now.date();
    if (column.kind == ColumnInfo::Kind::DateTime)
        return QDateTime(now.date(), QTime(0, 0));
    if (isTimeColumn(column))
        return now.time().toString(QStringLiteral("HH:mm:ss"));
    // A group field that rs lacks is dropped, so the maximum is then taken over the whole table.
    QString group = m_resource.numberingGroupField.trimmed();
    if (rs.columnIndex(group) < 0)
        group.clear();
    // The next value is IncrementCode of the highest stored value; an empty result becomes null,
    // and onNewRecord then leaves the field alone.
    const QString next = IncrementCode(GetMaxValue(m_db, rs.table(), column.name, group, m_groupValue));
    return next.isEmpty() ? QVariant() : QVariant(next);
}

QString RecordRules::defaultValue(const QString &text) const
{
    const QDateTime now = m_clock.now();
    // Keywords match after trimming and ignoring case, so " year " gives the current year as text;
    // any other text comes back unchanged and untrimmed.
    const QString keyword = text.trimmed().toUpper();
    if (keyword == QLatin1String("TIME"))
        return now.time().toString(QStringLiteral("HH:mm:ss"));
    if (keyword == QLatin1String("DATETIME"))
        return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (keyword == QLatin1String("YEAR"))
        return QString::number(now.date().year());
    if (keyword == QLatin1String("MONTH"))
        return QString::number(now.date().month());
    if (keyword == QLatin1String("DAY"))
        return QString::number(now.date().day());
    return text;
}

void RecordRules::fillEmptyDefaults(RecordSet &rs)
{
    if (!m_enabled)
        return;
    for (const FieldText &d : m_defaults) {
        try {
            // Only empty fields (null, empty bytes or empty text) take a default; a value already
            // present is kept.
            if (rs.columnIndex(d.field) >= 0 && isEmptyValue(rs.value(d.field)))
                assign(rs, d.field, defaultValue(d.text));
        } catch (const std::exception &) {
            // A default that does not fit its field is left out, as on a new record.
        }
    }
}

void RecordRules::onNewRecord(RecordSet &rs)
{
    // Any snapshot from an earlier edit is cleared, since checkUnique consults it only in Edit
    // state.
    m_snapshot.clear();
    if (!m_enabled)
        return;
    // Order matters: an automatic number or a classification value overwrites a default on the
    // same field, and a classification value wins over both.
    for (const FieldText &d : m_defaults)
        assign(rs, d.field, defaultValue(d.text));
    for (const QString &f : m_autoAdd) {
        const int i = rs.columnIndex(f);
        if (i < 0)
            continue;
        try {
            const QVariant v = autoNumber(rs, rs.columns().at(i));
            // A null number leaves the field with whatever the defaults gave it.
            if (!v.isNull())
                assign(rs, f, v);
        } catch (const std::exception &) {
            // No number for this field; the others still get theirs.
        }
    }
    for (const auto &[field, value] : m_classification)
        assign(rs, field, value);
}

void RecordRules::onBeforeEdit(RecordSet &rs)
{
    // The rights check runs even with the rules disabled; the snapshot is taken only when they are
    // enabled.
    requireRight(Right::Update);
    m_snapshot.clear();
    if (!m_enabled)
        return;
    for (const QString &f : m_unique) {
        try {
            if (rs.columnIndex(f) >= 0)
                m_snapshot.insert(f.toLower(), textOf(rs.value(f)));
        } catch (const std::exception &) {
        }
    }
}

void RecordRules::checkRequired(const RecordSet &rs)
{
    for (qsizetype i = 0; i < m_required.names.size(); ++i) {
        const QString &f = m_required.names.at(i);
        // A field without a caption falls back to its own name, and the message then takes the
        // second, bracketed form.
        const QString c = m_required.captions.value(i, f);
        if (rs.columnIndex(f) < 0 || !isEmptyValue(rs.value(f)))
            continue;
        // refuse never returns, so only the first empty required field is reported; a distinct
        // caption gives the warning that names both.
        if (c != f)
            refuse(f + "(" + c + QStringLiteral(")字段不能为空,请检查!"), Prompter::Icon::Warning);
        refuse(QStringLiteral("【") + c + QStringLiteral("】字段不能为空,请检查!"), Prompter::Icon::Error);
    }
}

void RecordRules::checkRanges(const RecordSet &rs)
{
    for (const Range &r : m_ranges) {
        // Values are compared as text from textOf; FieldRange decides what it admits and words the
        // refusal.
        if (!r.range.admits(textOf(rs.value(r.field))))
            refuse(r.range.refusal(), Prompter::Icon::Error);
    }
}

void RecordRules::checkUnique(RecordSet &rs)
{
    const bool editing = rs.state() == RecordSet::State::Edit;
    // When editing, the current row's key is excluded from the query so a record never collides
    // with its own stored value; a new record has no key and is checked against every row.
    const QVariant key = editing ? rs.keyAt(rs.currentRow()) : QVariant();
    const QString keyExpr = editing ? rs.keyExpression() : QString();
    for (const QString &f : m_unique) {
        if (rs.columnIndex(f) < 0)
            continue;
        const QVariant v = rs.value(f);
        if (editing) {
            // A record that keeps its text passes, even where others share it.
            const auto it = m_snapshot.constFind(f.toLower());
            if (it != m_snapshot.constEnd() && *it == textOf(v))
                continue;
        }
        // For text columns IsValueUnique compares ignoring case, so "ABC" collides with a stored
        // "abc".
        if (!IsValueUnique(m_db, rs.table(), f, v, key, keyExpr))
            refuse(QStringLiteral("【") + f + QStringLiteral("】字段内容不能重复,请检查!"), Prompter::Icon::Error);
    }
}

void RecordRules::onBeforePost(RecordSet &rs)
{
    // A hint is marked and shown at the same commit, never across a save: one left
    // over (the hooks detached meanwhile) must not be shown for this save.
    m_hintDue = false;
    // A post from Insert state needs the add right; a post from any other state needs the update
    // right.
    requireRight(rs.state() == RecordSet::State::Insert ? Right::Add : Right::Update);
    if (!m_enabled)
        return;
    // Required fields are checked first, then ranges, then uniqueness, the only check that queries
    // the database; the first failure throws and the rest are skipped.
    checkRequired(rs);
    checkRanges(rs);
    checkUnique(rs);
}

bool RecordRules::runAfterSaveStatement(RecordSet &rs)
{
    // Parameters become :HostP0, :HostP1 and so on in order of appearance, and p.names holds one
    // entry per occurrence, so a name used twice is bound twice.
    const Placeholders p = parsePlaceholders(m_resource.afterSaveSql, m_db.dialect().sqlSyntax());
    // A parameter that names no field of the record is a fault of the resource: the
    // save fails with that message rather than running the statement half bound.
    QVariantList values;
    for (const QString &name : p.names) {
        if (rs.columnIndex(name) < 0)
            throw DbError(QStringLiteral("字段不存在: %1").arg(name), m_resource.afterSaveSql);
        values << rs.value(name);
    }
    // On the server a failed statement spoils the whole transaction: run it under a
    // savepoint so that only the statement is undone and the record is still saved.
    const bool inTransaction = m_db.transactionDepth() > 0;
    const QString savepoint = QString::fromLatin1(kSavepoint);
    // Outside a transaction no savepoint is set, and a failing statement still only makes this
    // return false.
    if (inTransaction)
        Query::run(m_db, "SAVEPOINT " + savepoint);
    try {
        Query q(m_db);
        q.prepare(p.sql);
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral(":HostP%1").arg(i), values.at(i));
        q.exec();
        q.raw().finish();
    } catch (const DbError &) {
        if (inTransaction) {
            Query::run(m_db, "ROLLBACK TO SAVEPOINT " + savepoint);
            Query::run(m_db, "RELEASE SAVEPOINT " + savepoint);
        }
        // The failure is not reported and the record stays saved; false only keeps the after-save
        // hint from being marked.
        return false;
    }
    if (inTransaction)
        Query::run(m_db, "RELEASE SAVEPOINT " + savepoint);
    return true;
}

void RecordRules::onAfterPost(RecordSet &rs)
{
    if (!m_enabled || m_resource.afterSaveSql.trimmed().isEmpty())
        return;
    if (!runAfterSaveStatement(rs))
        return;
    // Marked only when the data is really committed, which may be by a caller's outer
    // transaction; a rollback drops the mark and so the hint.
    m_db.runAfterCommit([this, alive = std::weak_ptr<const bool>(m_alive)] {
        if (alive.lock())
            m_hintDue = true;
    });
}

void RecordRules::onAfterCommit(RecordSet &)
{
    // The record set calls this right after the mark above, once per committed save.
    if (!m_hintDue)
        return;
    // Cleared before the message, so each marked save shows the hint once.
    m_hintDue = false;
    m_prompter.message(caption(), afterSaveHint(), Prompter::Icon::Information);
}

void RecordRules::onBeforeDelete(RecordSet &)
{
    requireRight(Right::Delete);
    // While any QuietDelete is alive the question is skipped, but the delete right above has still
    // been checked.
    if (m_quietDeletes > 0)
        return;
    const QString text = QStringLiteral("确定要删除这条数据吗?");
    // Any answer but Yes throws RecordRefused, which cancels the delete without a further message;
    // No is the default button.
    if (m_prompter.question(caption(), text, Prompter::Buttons::YesNoNoFirst, Prompter::Icon::Question)
        != Prompter::Answer::Yes)
        throw RecordRefused(text);
}

bool RecordRules::writesFreely(const QString &field) const
{
    // With the rules disabled the field checks do not run, so only an after-save statement keeps a
    // write from being free.
    if (!m_enabled)
        return m_resource.afterSaveSql.trimmed().isEmpty();
    auto named = [&field](const QString &name) { return name.compare(field, Qt::CaseInsensitive) == 0; };
    // Field names match ignoring case.
    return m_resource.afterSaveSql.trimmed().isEmpty() && std::none_of(m_required.names.cbegin(), m_required.names.cend(), named)
           && std::none_of(m_unique.cbegin(), m_unique.cend(), named)
           && std::none_of(m_ranges.cbegin(), m_ranges.cend(), [&](const Range &r) { return named(r.field); });
}

} // namespace vek
