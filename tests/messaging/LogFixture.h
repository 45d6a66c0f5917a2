#pragma once

// A library with the full catalog and a few log entries of several users and titles.

#include "security/SecurityFixture.h"

#include "security/OperationLog.h"

namespace vek::test {

class LogFixture : public SecurityTest {
protected:
    void SetUp() override
    {
        SecurityTest::SetUp();
        if (IsSkipped())
            return;
        OperationLog log(db(), env->clock);
        // 编号 1..6
        log.write("进入", "学生档案", "admin");
        log.write("进入", "学生档案", "teacher");
        log.write("退出", "O'Brien", "teacher");
        log.write("删除", "教师档案", "admin");
        log.write("进入", "", "TEACHER");
        log.write("进入", "学生档案", "guest");
        for (const char *title : {"学生档案", "教师档案", "O'Brien"})
            Query::run(db(), "INSERT INTO usys_system (AppTitle, Flag, Owner, parent, child) VALUES (:t, '1', :o, '0', :t)",
                       {{":t", QString::fromUtf8(title)}, {":o", title == QByteArray("O'Brien") ? "teacher" : "admin"}});
    }

    static CurrentUser as(const QString &name, int level) { return CurrentUser{name, level}; }
    // The 编号 of the entries left, in order.
    QList<qint64> left()
    {
        QList<qint64> out;
        Query q(db(), "SELECT 编号 FROM usys_log ORDER BY 编号");
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
};

} // namespace vek::test
