#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace vek {

// The base of every failure the system reports: a database error, a rule's refusal, a
// refused right. Callers that only need to show something catch this.
class VekError : public std::runtime_error {
public:
    explicit VekError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A database operation failed. The message is the engine's own text (or ours, where we
// refused before asking the engine); sql is the statement, for the log.
class DbError : public VekError {
public:
    explicit DbError(const QString &message, const QString &sql = {}) : VekError(message), m_sql(sql) {}
    // The engine's own reason ("不许删", a violated constraint), without the driver's
    // "Unable to fetch row" that adds nothing for the user.
    static DbError fromSql(const QSqlError &e, const QString &sql = {})
    {
        const QString reason = e.databaseText().trimmed();
        return DbError(reason.isEmpty() ? e.text() : reason, sql);
    }
    QString sql() const { return m_sql; }

private:
    QString m_sql;
};

// Another user (or window) held what the statement needed for longer than the lock
// timeout, or the engine broke a deadlock: nothing was written, and a later try may pass.
class LockTimeout : public DbError {
public:
    explicit LockTimeout(const QString &sql = {})
        : DbError(QStringLiteral("数据正被其他用户或窗口修改，等待超时，操作未能完成。请稍后再试。"), sql)
    {
    }
};

// The record was changed by someone else since it was read. Nothing was written; the
// record set has read the row again.
class RecordConflict : public DbError {
public:
    using DbError::DbError;
};

// A record operation was refused by a rule. The user has already been told why, so a
// caller shows nothing more; the record set keeps the user's input.
class RecordRefused : public VekError {
public:
    explicit RecordRefused(const QString &text) : VekError(text) {}
    QString text() const { return message(); }
};

// The user lacks the right an operation needs (already told, like any refusal).
class RightsRefused : public RecordRefused {
public:
    using RecordRefused::RecordRefused;
};

// A failure in the system's words with the engine's reason beside it, so that a failed
// write says why ("…无法删除!" alone hides a locked file or a trigger).
inline QString WithReason(const QString &message, const VekError &e)
{
    const QString reason = e.message().trimmed();
    if (reason.isEmpty() || reason == message)
        return message;
    return message + QStringLiteral("\n\n") + reason;
}

} // namespace vek
