/*
 * Builds or reopens the benchmark library and runs the floor side, the bare SQLite statements that
 * the grid's own reads are compared against. OpenLibrary either opens a kept file or creates one
 * and fills it from ForEachRow. It then opens a second, read-only handle on the same file through
 * the C API and registers the pinyin collation on it. Every floor function prepares through Stmt
 * on that handle, reached by the file-wide g_lib, so OpenLibrary must come first and CloseLibrary
 * last. readColumns fetches each value by its type so the per-row work cannot be optimized away.
 */
#include "BenchLibrary.h"

#include "catalog/Catalog.h"
#include "platform/PinyinCollation.h"
#include "platform/Query.h"

#include <QDate>
#include <QFile>
#include <benchmark/benchmark.h>
#include <random>
#include <stdexcept>
#include <string>

namespace vek::bench {

namespace {

// Set by OpenLibrary and cleared by CloseLibrary; check and Stmt use its raw handle for every
// statement and error message.
Library *g_lib = nullptr;

// SQLITE_DONE and SQLITE_ROW are normal results of sqlite3_step, so they pass; any other code
// throws with the bare connection's error message.
void check(int rc, const std::string &what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(what + ": " + sqlite3_errmsg(g_lib->raw));
}

// Prepares on construction and throws when preparing fails; finalizes on destruction. step returns
// true while a row is available, false once the statement is done, and throws on error.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    explicit Stmt(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        check(sqlite3_prepare_v2(g_lib->raw, text.constData(), -1, &s, nullptr), text.toStdString());
    }
    ~Stmt() { sqlite3_finalize(s); }
    bool step()
    {
        const int rc = sqlite3_step(s);
        check(rc, "step");
        return rc == SQLITE_ROW;
    }
};

// Every column of the current row, as a screen needs it.
void readColumns(sqlite3_stmt *s, int from)
{
    // from lets callers skip leading columns they already fetched, such as the rowid read
    // separately.
    const int n = sqlite3_column_count(s);
    for (int c = from; c < n; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(s, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(s, c)); break;
        // Null, text and blob values all go through the text accessor.
        default: benchmark::DoNotOptimize(sqlite3_column_text(s, c)); break;
        }
    }
}

// Shared by the first-rows and by-key statements, so both read the same five columns after the
// rowid.
const QString kColumns = QStringLiteral("\"id\", \"name\", \"class\", \"score\", \"birthday\"");

// Names like real ones (a surname, one or two given characters), some with Latin text.
QString randomName(std::mt19937 &rng)
{
    static const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
    static const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红鹏飞建国宇浩然子轩梓涵欣怡诗雨晨阳佳琪思远嘉");
    // One surname character, then n given characters, where 1 + rng() % 2 gives 1 or 2. About one
    // name in ten then gets a space and 3 + rng() % 6, that is 3 to 8, lowercase letters.
    QString s = surnames.at(int(rng() % surnames.size()));
    const int n = 1 + int(rng() % 2);
    for (int i = 0; i < n; ++i)
        s += given.at(int(rng() % given.size()));
    if (rng() % 10 == 0) {
        const int extra = 3 + int(rng() % 6);
        s += QLatin1Char(' ');
        for (int i = 0; i < extra; ++i)
            s += QLatin1Char(char('a' + rng() % 26));
    }
    return s;
}

void createTable(TDModule &db, const char *name)
{
    // The dictionary row flags score for sum, average and count footers on each table made.
    Query::run(db, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name text, class text, score float, birthday date)")
                       .arg(QLatin1String(name)));
    Query::run(db, QStringLiteral("INSERT INTO usys_dict (TableName, EField, fvtSum, fvtAvg, fvtCount) "
                                  "VALUES ('%1', 'score', 1, 1, 1)")
                       .arg(QLatin1String(name)));
}

void fill(TDModule &db)
{
    CreateFullCatalog(db);
    createTable(db, kBig);
    createTable(db, kSmall);
    // One transaction covers the million inserts and the copy into small, which are committed
    // together.
    Transaction tx(db);
    Query insert(db);
    insert.prepare(QStringLiteral("INSERT INTO big (id, name, class, score, birthday) VALUES (:HostId, :HostName, :HostClass, :HostScore, :HostBorn)"));
    ForEachRow([&](int id, const QString &name, const QString &cls, double score, const QDate &born) {
        insert.bind(QStringLiteral(":HostId"), id);
        insert.bind(QStringLiteral(":HostName"), name);
        insert.bind(QStringLiteral(":HostClass"), cls);
        insert.bind(QStringLiteral(":HostScore"), score);
        insert.bind(QStringLiteral(":HostBorn"), born);
        insert.exec();
    });
    insert.raw().finish();
    // small gets the first kSmallRows (1000) rows of big by id, so it holds the same data as the
    // start of big.
    Query::run(db, QStringLiteral("INSERT INTO small SELECT * FROM big WHERE id <= %1").arg(kSmallRows));
    tx.commit();
}

} // namespace

void ForEachRow(const std::function<void(int, const QString &, const QString &, double, const QDate &)> &row)
{
    // A fixed seed and a fixed order of draws (name, class, score, birthday) give the same rows
    // every run; changing either order changes every row after it.
    std::mt19937 rng(20240501);
    QStringList classes;
    // 3 grades times 10 classes give 30 class names.
    for (int grade = 1; grade <= 3; ++grade) {
        for (int c = 1; c <= 10; ++c)
            classes << QStringLiteral("%1年级%2班").arg(QString("一二三").at(grade - 1)).arg(c);
    }
    const QDate born(1990, 1, 1);
    for (int i = 1; i <= kRows; ++i) {
        const QString name = randomName(rng);
        const QString &cls = classes.at(int(rng() % classes.size()));
        // rng() % 10001 is 0..10000, so the scores run from 0.00 to 100.00 in steps of 0.01.
        const double score = double(rng() % 10001) / 100.0;
        // Birthdays are the base date plus 0 to 8999 days.
        row(i, name, cls, score, born.addDays(int(rng() % 9000)));
    }
}

Library *OpenLibrary()
{
    auto *lib = new Library;
    // g_lib is set at once, before any failure can throw.
    g_lib = lib;
    if (!lib->dir.isValid())
        throw std::runtime_error("no temporary folder");
    // VEK_BENCH_LIBRARY keeps the library between runs (made there when missing).
    const QString kept = qEnvironmentVariable("VEK_BENCH_LIBRARY");
    lib->path = kept.isEmpty() ? lib->dir.filePath(QStringLiteral("bench.vek")) : kept;
    // A kept file that exists is opened as it is and must already have small; otherwise a new file
    // is created at the chosen path and filled.
    if (!kept.isEmpty() && QFile::exists(kept)) {
        lib->db.openSqliteFile(kept);
        if (!lib->db.tableExists(QString::fromLatin1(kSmall)))
            throw std::runtime_error("the kept library is of an older make: delete it");
    } else {
        lib->db.createSqliteFile(lib->path);
        fill(lib->db);
    }
    const QByteArray file = lib->path.toUtf8();
    // Opened read-only: floor functions that write open their own connection.
    if (sqlite3_open_v2(file.constData(), &lib->raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the library with the C API");
    // A title click sorts text in pinyin order: the floor sorts with the same collation.
    vek::RegisterPinyinCollation(lib->raw);
    return lib;
}

void CloseLibrary(Library *lib)
{
    // The bare handle is closed before delete destroys the TDModule and the temporary folder.
    sqlite3_close(lib->raw);
    delete lib;
    g_lib = nullptr;
}

QString FirstRowsSql(const QString &orderBy)
{
    // orderBy comes before rowid, so ties are broken by rowid. With orderBy "\"score\"" the
    // statement ends "ORDER BY \"score\", rowid LIMIT :HostFirstRows"; with an empty orderBy it
    // orders by rowid alone.
    return "SELECT rowid, " + kColumns + " FROM \"big\" ORDER BY " + (orderBy.isEmpty() ? QString() : orderBy + ", ")
           + "rowid LIMIT :HostFirstRows";
}

QString KeysSql(const QString &orderBy)
{
    // The same order as FirstRowsSql without the limit, so the keys line up with the first rows.
    return "SELECT rowid FROM \"big\" ORDER BY " + (orderBy.isEmpty() ? QString() : orderBy + ", ") + "rowid";
}

void FloorFirstRows(const QString &sql, int rows)
{
    Stmt q(sql);
    // The limit is the statement's only parameter, bound by position 1.
    sqlite3_bind_int(q.s, 1, rows);
    int seen = 0;
    while (q.step()) {
        benchmark::DoNotOptimize(sqlite3_column_int64(q.s, 0));
        readColumns(q.s, 1);
        ++seen;
    }
    // Any other count throws, including a table shorter than rows.
    if (seen != rows)
        throw std::runtime_error("floor read the wrong first rows");
}

std::vector<sqlite3_int64> FloorKeys(const QString &sql)
{
    std::vector<sqlite3_int64> keys;
    Stmt q(sql);
    while (q.step())
        keys.push_back(sqlite3_column_int64(q.s, 0));
    return keys;
}

void FloorTree()
{
    Stmt q(QStringLiteral("SELECT \"class\", COUNT(*) FROM \"big\" GROUP BY \"class\" ORDER BY \"class\""));
    while (q.step()) {
        benchmark::DoNotOptimize(sqlite3_column_text(q.s, 0));
        benchmark::DoNotOptimize(sqlite3_column_int64(q.s, 1));
    }
}

long FloorRows(const QString &sql)
{
    Stmt q(sql);
    long rows = 0;
    while (q.step()) {
        readColumns(q.s, 0);
        ++rows;
    }
    return rows;
}

void FloorFooters()
{
    // NULLIF turns empty strings into nulls, so they are left out of the sum, the average and the
    // count.
    Stmt q(QStringLiteral("SELECT SUM(NULLIF(\"score\", '')), AVG(NULLIF(\"score\", '')), COUNT(NULLIF(\"score\", '')) FROM \"big\""));
    q.step();
    readColumns(q.s, 0);
}

void FloorRowsByKey(const std::vector<sqlite3_int64> &keys, int from, int count)
{
    // The same pages as the record set reads, with the statement it prepares once.
    Stmt q("SELECT rowid, " + kColumns + " FROM \"big\" WHERE rowid BETWEEN :HostKeyFrom AND :HostKeyTo");
    // Reading starts at the page that holds from: with from 100, count 40 and 64-row pages, last
    // is 139 and first starts at 64. The pages cover positions 64..127 and 128..191, clamped to
    // the size of keys.
    const int last = from + count - 1;
    int seen = 0;
    for (int first = from - from % kPageRows; first <= last; first += kPageRows) {
        // end is clamped so the final page may be short.
        const int end = std::min<int>(first + kPageRows, int(keys.size())) - 1;
        // The range keys[first]..keys[end] covers exactly the page only when keys rise with
        // position, as FloorKeys on KeysSql with an empty order gives them.
        sqlite3_bind_int64(q.s, 1, keys[size_t(first)]);
        sqlite3_bind_int64(q.s, 2, keys[size_t(end)]);
        while (q.step()) {
            benchmark::DoNotOptimize(sqlite3_column_int64(q.s, 0));
            readColumns(q.s, 1);
            ++seen;
        }
        // Reset before the next page's values are bound.
        sqlite3_reset(q.s);
    }
    // Whole pages are read, so seen may exceed count; only a shortfall throws.
    if (seen < count)
        throw std::runtime_error("floor read the wrong rows");
}

} // namespace vek::bench
