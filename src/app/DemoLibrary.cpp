/*
 * Builds the demo school library. It creates the data tables from CSV resources under :/demo/,
 * generates a large score log, then fills the catalog with resources, forms, users, rights and
 * detail links, all inside the one transaction of FillDemoLibrary. Source reads a whole CSV and
 * looks values up by header name. defineTable writes the CREATE TABLE and prepares a positional
 * insert, which createTable and createScoreLog bind again for each row. The steps must run in
 * FillDemoLibrary's order because later ones read what earlier ones wrote, such as the student
 * numbers and the resource titles.
 */
#include "DemoLibrary.h"

#include "DemoPictures.h"
#include "DemoForms.h"

#include "catalog/Catalog.h"
#include "catalog/LibraryFile.h"
#include "detail/DetailLinkStore.h"
#include "dictionary/DemoDictionary.h"
#include "platform/Csv.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "security/UserAccounts.h"

#include <QDate>
#include <QFile>

#include <cstdint>

namespace vek {

namespace {

// One demo source: the header, then the rows, each read by column name.
class Source {
public:
    // Reads the whole resource at once; a missing or empty one throws DbError. The first parsed
    // row becomes the header, so a file holding only a header gives size() 0.
    explicit Source(const QString &name)
    {
        QFile f(":/demo/" + name);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("演示数据缺失: %1").arg(name));
        m_rows = Csv::parse(QString::fromUtf8(f.readAll()));
        if (m_rows.isEmpty())
            throw DbError(QStringLiteral("演示数据为空: %1").arg(name));
        m_header = m_rows.takeFirst();
        m_name = name;
    }
    int size() const { return int(m_rows.size()); }
    // Searches the header on every call and throws when the column is absent. A row shorter than
    // the header yields an empty string through QStringList::value rather than an out-of-range
    // read.
    QString at(int row, const QString &column) const
    {
        const int i = m_header.indexOf(column);
        if (i < 0)
            throw DbError(QStringLiteral("演示数据 %1 缺少列: %2").arg(m_name, column));
        return m_rows[row].value(i);
    }

private:
    QString m_name;
    QStringList m_header;
    QList<QStringList> m_rows;
};

// kind picks the bind conversion in createTable and, when type is empty, the dialect's DDL type.
struct Column {
    const char *name;
    enum class Kind { Text, Date, Float, Integer } kind;
    QString type; // DDL type; empty for varchar(20)
};

// Creates the table (the first column is the primary key) and prepares insert for one
// row, its values bound as :HostV0, :HostV1, ... in column order.
void defineTable(TDModule &db, const QString &table, const QList<Column> &columns, Query &insert)
{
    const SqlDialect &d = db.dialect();
    QStringList defs, names, params;
    for (const Column &c : columns) {
        const QString name = QString::fromUtf8(c.name);
        QString type = c.type;
        if (type.isEmpty())
            type = c.kind == Column::Kind::Date      ? d.dateType()
                   : c.kind == Column::Kind::Float   ? d.floatType()
                   : c.kind == Column::Kind::Integer ? d.integerType()
                                                     : QStringLiteral("varchar(20)");
        // names is still empty only for the first column, so only that one gets PRIMARY KEY. Each
        // parameter is numbered by the count of names so far: :HostV0 for the first column,
        // :HostV1 for the second.
        defs << d.quoteIdent(name) + ' ' + type + (names.isEmpty() ? " PRIMARY KEY" : "");
        params << QStringLiteral(":HostV%1").arg(names.size());
        names << d.quoteIdent(name);
    }
    // The table is created before the insert is prepared against it, and every identifier is
    // quoted by the dialect.
    Query::run(db, "CREATE TABLE " + d.quoteIdent(table) + " (" + defs.join(", ") + ")");
    insert.prepare("INSERT INTO " + d.quoteIdent(table) + " (" + names.join(", ") + ") VALUES (" + params.join(", ") + ")");
}

// This is the parameter name defineTable gives column i, so binds made with it line up with that
// insert.
QString param(int i)
{
    return QStringLiteral(":HostV%1").arg(i);
}

// A table with the given columns filled from a source.
void createTable(TDModule &db, const QString &table, const QList<Column> &columns, const QString &sourceName)
{
    Query insert(db);
    defineTable(db, table, columns, insert);
    const Source src(sourceName);
    QStringList params;
    for (int i = 0; i < columns.size(); ++i)
        params << param(i);
    // Every column is bound before each exec, so no value survives from the previous row. A date
    // that is not ISO text binds an invalid QDate, and a number that fails to parse binds 0.
    for (int r = 0; r < src.size(); ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString v = src.at(r, QString::fromUtf8(columns[i].name));
            switch (columns[i].kind) {
            case Column::Kind::Text:
                insert.bind(params[i], v);
                break;
            case Column::Kind::Date:
                insert.bind(params[i], QDate::fromString(v, Qt::ISODate));
                break;
            case Column::Kind::Float:
                insert.bind(params[i], v.toDouble());
                break;
            case Column::Kind::Integer:
                insert.bind(params[i], v.toInt());
                break;
            }
        }
        insert.exec();
    }
}

// Catalog rows come from resources.csv. Text columns are copied as they are, and the three flag
// columns are true only for the exact text "1". Each placeholder is the column name with a colon,
// such as :GroupText, and OrderID, CountFlag and ExtTable are fixed for every row.
void createResources(TDModule &db)
{
    const Source src("resources.csv");
    const QStringList text = {"parent", "child", "AppTitle", "FirstTable", "FirstFieldlist", "Flag", "ExeFileName",
                              "Description", "sFilter", "GroupText", "GroupHints", "RecordHints", "QueryField",
                              "DDLSQL", "DDLHint"};
    const QStringList flags = {"ShareFlag", "GroupRecn", "GroupCoding"};
    QStringList params;
    for (const QString &name : text + flags)
        params << ':' + name;
    Query insert(db);
    insert.prepare("INSERT INTO usys_system (" + (text + flags).join(", ")
                   + ", dispID, OrderID, UserName, CreatePerson, Owner, CreateDate, CountFlag, ExtTable) VALUES ("
                   + params.join(", ") + ", :dispID, 0, :HostUser, :HostUser, :HostUser, :HostNow, :HostFalse, "
                                         ":HostFalse)");
    for (int r = 0; r < src.size(); ++r) {
        for (const QString &name : text)
            insert.bind(':' + name, src.at(r, name));
        for (const QString &name : flags)
            insert.bind(':' + name, src.at(r, name) == "1");
        insert.bind(":dispID", src.at(r, "dispID").toInt())
            .bind(":HostUser", QStringLiteral("admin"))
            .bind(":HostNow", QDateTime::currentDateTime())
            .bind(":HostFalse", false)
            .exec();
    }
}

// 成绩流水: generated score rows over the demo students, the same on every run (a fixed
// linear congruential sequence), so the demo shows how a large table behaves.
void createScoreLog(TDModule &db, int rows)
{
    using K = Column::Kind;
    Query insert(db);
    defineTable(db, QStringLiteral("成绩流水"),
                {{"流水号", K::Integer}, {"学号", K::Text, "varchar(10)"}, {"姓名", K::Text},
                 {"科目", K::Text, "varchar(10)"}, {"成绩", K::Float}, {"考试日期", K::Date}},
                insert);
    // Student numbers and names are read once in key order, so index s picks the same student on
    // every run. An empty list throws before next(0) could take a value modulo zero.
    QStringList ids, names;
    {
        Query q(db, "SELECT " + db.dialect().quoteIdent("编号") + ", " + db.dialect().quoteIdent("姓名") + " FROM "
                        + db.dialect().quoteIdent("学生档案") + " ORDER BY 1");
        while (q.next()) {
            ids << q.value(0).toString();
            names << q.value(1).toString();
        }
    }
    if (ids.isEmpty())
        throw DbError(QStringLiteral("演示数据缺少学生"));
    const QStringList subjects = {"语文", "数学", "英语", "物理", "历史", "地理"};
    const QDate firstDay(2024, 9, 1);
    // days counts both end days, so next(days) yields offsets from 0 up to and including the last
    // day.
    const int days = int(firstDay.daysTo(QDate(2026, 12, 11))) + 1;
    std::uint32_t seed = 20261211;
    // Each call advances a 32-bit linear congruential generator, which wraps on unsigned overflow,
    // and returns the bits above the lowest eight modulo n. With the fixed seed the whole table
    // repeats exactly from run to run.
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int i = 1; i <= rows; ++i) {
        const int s = int(next(std::uint32_t(ids.size())));
        // A student's level plus the day's form: scores from 40.0 to 100.0.
        const int tenths = qMin(1000, 400 + (s * 37) % 300 + int(next(301)));
        // Since C++17 each call in the chain is sequenced before the arguments of the next call,
        // so the subject is always drawn before the date and the sequence is the same with every
        // compiler.
        insert.bind(param(0), i)
            .bind(param(1), ids[s])
            .bind(param(2), names[s])
            .bind(param(3), subjects[int(next(std::uint32_t(subjects.size())))])
            .bind(param(4), tenths / 10.0)
            .bind(param(5), firstDay.addDays(next(std::uint32_t(days))))
            .exec();
    }
}

void createUsers(TDModule &db)
{
    // A uid already present keeps its row and is only given the CSV password; a new uid is
    // inserted first. Its group goes into usys_usergroup only when no row of that name exists yet,
    // and an empty group adds nothing.
    const Source src("users.csv");
    UserAccounts accounts(db);
    for (int r = 0; r < src.size(); ++r) {
        const QString uid = src.at(r, "uid");
        if (!accounts.userExists(uid)) {
            Query::run(db, "INSERT INTO usys_Users (uid, ulevel, ugroup, descrip) VALUES (:HostUid, :HostLevel, :HostGroup, :HostDescrip)",
                       {{":HostUid", uid}, {":HostLevel", src.at(r, "ulevel")}, {":HostGroup", src.at(r, "ugroup")},
                        {":HostDescrip", src.at(r, "descrip")}});
        }
        accounts.setPassword(uid, src.at(r, "password"));
        const QString group = src.at(r, "ugroup");
        if (!group.isEmpty()
            && Query::scalar(db, "SELECT count(*) FROM usys_usergroup WHERE GroupName = :HostGroup", {{":HostGroup", group}}).toInt() == 0)
            Query::run(db, "INSERT INTO usys_usergroup (GroupName) VALUES (:HostGroup)", {{":HostGroup", group}});
    }
}

void createRights(TDModule &db)
{
    const Source src("rights.csv");
    const QStringList flags = {"browseRight", "updateRight", "addRight", "deleteRight", "printRight", "exportRight"};
    for (int r = 0; r < src.size(); ++r) {
        // Each rights row names its resource by AppTitle, so this must run after createResources
        // and AddDemoForms. A title with no matching row throws, and the transaction is never
        // committed.
        const QVariant id = Query::scalar(db, "SELECT id FROM usys_system WHERE AppTitle = :HostTitle",
                                          {{":HostTitle", src.at(r, "AppTitle")}});
        if (!id.isValid())
            throw DbError(QStringLiteral("演示权限指向不存在的资源: %1").arg(src.at(r, "AppTitle")));
        Query q(db);
        // The six rights are bound as :f0 to :f5 in the order of flags, each true only for the
        // text "1".
        q.prepare("INSERT INTO usys_displist (Appid, UserID, " + flags.join(", ") + ") VALUES (:HostId, :HostUser, "
                  ":f0, :f1, :f2, :f3, :f4, :f5)");
        q.bind(":HostId", id).bind(":HostUser", src.at(r, "UserID"));
        for (int i = 0; i < flags.size(); ++i)
            q.bind(QStringLiteral(":f%1").arg(i), src.at(r, flags[i]) == "1");
        q.exec();
    }
}

// 成绩流水 shows under each student of 学生档案 (grid and card), linked on the student number; the index
// keeps following the students quick however many scores there are.
void createDetailLinks(TDModule &db)
{
    const SqlDialect &d = db.dialect();
    // This needs 成绩流水, so it must run after createScoreLog has created and filled that table.
    Query::run(db, "CREATE INDEX " + d.quoteIdent("成绩流水_学号") + " ON " + d.quoteIdent("成绩流水") + " ("
                       + d.quoteIdent("学号") + ")");
    // The grid of the students and their card.
    for (const QString title : {QStringLiteral("学生档案"), QStringLiteral("学生卡片")}) {
        DetailLink link;
        // The resource is found by title. 学生卡片 comes from AddDemoForms, so that call must come
        // first.
        link.resourceId = Query::scalar(db, "SELECT id FROM usys_system WHERE AppTitle = :HostTitle",
                                        {{":HostTitle", title}})
                              .toInt();
        link.table = QStringLiteral("成绩流水");
        link.title = QStringLiteral("成绩流水");
        // Pairs 编号 of 学生档案 with 学号 of 成绩流水.
        link.masterField1 = QStringLiteral("编号");
        link.detailField1 = QStringLiteral("学号");
        DetailLinkStore(db).add(link);
    }
}

} // namespace

void FillDemoLibrary(TDModule &db, int scoreRows)
{
    // Every step below runs inside this one transaction and is committed only at the end; a throw
    // from any step leaves commit unreached.
    Transaction tx(db);
    using K = Column::Kind;
    createTable(db, QStringLiteral("学生档案"),
                {{"编号", K::Text, "varchar(10)"}, {"姓名", K::Text}, {"性别", K::Text, "varchar(2)"},
                 {"出生日期", K::Date}, {"班级", K::Text}, {"入学成绩", K::Float},
                 {"当前状态", K::Text, "varchar(10)"}, {"个人主页", K::Text, "varchar(100)"}, {"备注", K::Text, "text"}},
                "students.csv");
    // AddDemoPictures alters 学生档案 and updates its rows by 编号, so it needs the table and its CSV
    // rows first.
    AddDemoPictures(db);
    createTable(db, QStringLiteral("教师"),
                {{"工号", K::Text, "varchar(10)"}, {"姓名", K::Text}, {"性别", K::Text, "varchar(2)"},
                 {"任教学科", K::Text}, {"电话", K::Text}},
                "teachers.csv");
    createTable(db, QStringLiteral("班级管理"),
                {{"班级编号", K::Text, "varchar(4)"}, {"班级名称", K::Text}, {"年级", K::Text, "varchar(10)"},
                 {"班主任", K::Text}, {"教室", K::Text}},
                "classes.csv");
    // createScoreLog reads the students, so it must follow the creation of 学生档案.
    createScoreLog(db, scoreRows);
    AddDemoDictionary(db);
    // Resources must come before forms, users, rights and links, because rights and links look
    // resources up by title.
    createResources(db);
    AddDemoForms(db);
    createUsers(db);
    createRights(db);
    createDetailLinks(db);
    WriteAppTitle(db, QStringLiteral("育英学校信息管理"));
    tx.commit();
}

bool MakeDemoLibrary(const QString &path, Prompter &prompter)
{
    // CreateLibrary hands the fill step a connection it opened itself. Success is a non-empty
    // return, and the fill uses FillDemoLibrary's default score row count.
    TDModule db;
    // Built whole under a temporary name: a kill half-way leaves no empty library whose
    // admin has no password.
    return !CreateLibrary(db, path, prompter, [](TDModule &filled) { FillDemoLibrary(filled); }).isEmpty();
}

// Adds the age formula of the student card to the 学生档案 section. The count is written only when the
// formula was stored, so a failed write leaves no count pointing at a missing field.
void WriteDemoSettings(IniFile &ini)
{
    const QString section = QStringLiteral("学生档案");
    // Columns the user configured himself stay as they are.
    if (ini.contains(section, "CalcFieldCount") || ini.contains(section, "CalcField0"))
        return;
    if (ini.setValue(section, "CalcField0", QStringLiteral("年龄:now-出生日期")))
        ini.setInt(section, "CalcFieldCount", 1);
}

} // namespace vek
