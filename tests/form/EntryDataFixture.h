#pragma once

// Both engines, with the catalog, a class table, a student table and the dictionary rows
// of the form "学生档案" that the entry-aid tests share.

#include "dictionary/DictionaryFixture.h"

#include "platform/Query.h"
#include "platform/SqlDialect.h"

namespace vek::test {

inline const QString kFormTitle = QStringLiteral("学生档案");

// 班级代码: code, name, teacher, room; 学生: id, name, class code, class name, teacher,
// room, remark. Classes 01 一班 (two students), 02 二班 (one student), 03 O'Brien班.
inline void createEntryTables(TDModule &db)
{
    const SqlDialect &d = db.dialect();
    const auto q = [&](const char *n) { return d.quoteIdent(QString::fromUtf8(n)); };
    Query::run(db, "CREATE TABLE " + q("班级代码") + " (" + q("id") + " " + d.identityPrimaryKey() + ", " + q("代码")
                       + " varchar(4), " + q("名称") + " varchar(20), " + q("班主任") + " varchar(20), " + q("教室")
                       + " varchar(20))");
    Query::run(db, "CREATE TABLE " + q("学生") + " (" + q("id") + " " + d.identityPrimaryKey() + ", " + q("姓名")
                       + " varchar(20), " + q("班级") + " varchar(10), " + q("班级名") + " varchar(20), "
                       + q("班主任") + " varchar(20), " + q("教室") + " varchar(20), " + q("成绩") + " integer, "
                       + q("生日") + " " + d.dateType() + ", " + q("登记") + " " + d.dateTimeType() + ", "
                       + q("附件") + " varchar(100))");
    const auto klass = [&](const char *code, const char *name, const char *teacher, const char *room) {
        Query(db,
              "INSERT INTO " + q("班级代码") + " (" + q("代码") + ", " + q("名称") + ", " + q("班主任") + ", "
                  + q("教室") + ") VALUES (:HostA, :HostB, :HostC, :HostD)",
              {{":HostA", QString::fromUtf8(code)},
               {":HostB", QString::fromUtf8(name)},
               {":HostC", QString::fromUtf8(teacher)},
               {":HostD", QString::fromUtf8(room)}});
    };
    klass("01", "一班", "王老师", "101");
    klass("02", "二班", "李老师", "102");
    klass("03", "O'Brien班", "张老师", "103");
    const auto student = [&](const char *name, const char *code) {
        Query(db, "INSERT INTO " + q("学生") + " (" + q("姓名") + ", " + q("班级") + ") VALUES (:HostA, :HostB)",
              {{":HostA", QString::fromUtf8(name)}, {":HostB", QString::fromUtf8(code)}});
    };
    student("甲", "01");
    student("乙", "01");
    student("丙", "02");
}

// A dictionary row of the form's table.
inline void entryDict(TDModule &db, const QString &field, QMap<QString, QVariant> values)
{
    values["TableName"] = kFormTitle;
    values["EField"] = field;
    addDictRow(db, values);
}

} // namespace vek::test
