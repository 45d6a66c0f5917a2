// A million-row, six-column CSV file made into a new table of a library, against the
// sqlite3 shell's .import of the same file into the same schema; and a library holding
// that table copied to a PostgreSQL server, against psql's \copy of the same rows.

#include "catalog/Catalog.h"
#include "catalog/LibraryCopy.h"
#include "import/CsvReader.h"
#include "import/TableImport.h"
#include "platform/Query.h"
#include "platform/SqlDialect.h"
#include "platform/TDModule.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace vek;

namespace {

// Rows in the CSV file, and the count every import or copy must reach.
constexpr int kRows = 1000000;

// Set by main to a temporary directory that lasts the whole run; all paths below are inside it.
QTemporaryDir *dir = nullptr;

QString csvPath() { return dir->filePath("big.csv"); }

// Row i = 1 comes out as "S1000001,学生1,初2年级2班,421.9,2010-01-02,备注1", because (300 + 7919 % 4000) /
// 10 = 421.9. The qint64 keeps i * 7919 from overflowing, since it reaches about 7.9e9.
void writeCsv()
{
    QFile f(csvPath());
    // main does not catch this, so a failed write ends the run.
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the CSV file");
    QTextStream out(&f);
    out << "code,name,class,score,born,note\n";
    const QDate base(2010, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        out << "S" << (1000000 + i) << ",学生" << i << ",初" << (i % 3 + 1) << "年级" << (i % 12 + 1) << "班,"
            << (300 + (qint64(i) * 7919) % 4000) / 10.0 << ',' << base.addDays(i % 2000).toString(Qt::ISODate) << ",备注" << (i % 97)
            << '\n';
    }
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The table the import makes of the file, as statements for a fresh SQLite file.
QString sqliteSchema()
{
    // The schema comes from the reader's own field types, so the shell imports into the same table
    // the import makes.
    CsvReader reader(csvPath());
    const auto table = reader.table(reader.tables().first());
    return TableImport::createTableSql(QStringLiteral("big"), table->fields(), *SqlDialect::create(Engine::Sqlite));
}

void import_csv_1m(benchmark::State &state)
{
    for (auto _ : state) {
        const QString path = dir->filePath("imported.vek");
        // Removing the file first means each round starts from an empty library.
        QFile::remove(path);
        TDModule db;
        db.createSqliteFile(path);
        CreateFullCatalog(db);
        CsvReader reader(csvPath());
        // The clock starts after the file and catalog exist, so only reading and importing the CSV
        // are timed.
        QElapsedTimer t;
        t.start();
        const auto table = reader.table(reader.tables().first());
        const std::optional<qint64> rows = TableImport::importTable(db, *table, QStringLiteral("big"), true, false);
        state.SetIterationTime(seconds(t));
        // An empty optional (a failed import) also fails this check.
        if (rows != kRows)
            state.SkipWithError("not every row imported");
    }
}

void import_csv_1m_bare(benchmark::State &state)
{
    for (auto _ : state) {
        const QString path = dir->filePath("shell.vek");
        QFile::remove(path);
        // The schema is made by a separate shell call before the clock starts.
        QProcess::execute("sqlite3", {path, sqliteSchema()});
        QProcess shell;
        // The key column the schema adds is not in the file: the shell fills it with NULL
        // (a new key) and says so on every line.
        shell.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        // --skip 1 drops the header line.
        shell.start("sqlite3", {path, ".import --csv --skip 1 " + csvPath() + " big"});
        shell.waitForFinished(-1);
        state.SetIterationTime(seconds(t));
        QProcess count;
        count.start("sqlite3", {path, "SELECT count(*) FROM big"});
        count.waitForFinished(-1);
        // The count runs in a third shell call after the clock has stopped.
        if (count.readAllStandardOutput().trimmed().toInt() != kRows)
            state.SkipWithError("the shell did not import every row");
    }
}

// A fresh database on the server the environment names; its URL.
QString freshServerDatabase(const char *name)
{
    const QString port = qEnvironmentVariable("VEK_PG_PORT");
    const QString host = qEnvironmentVariable("VEK_PG_HOST", "127.0.0.1");
    const QString user = qEnvironmentVariable("VEK_PG_USER", "postgres");
    // The name is put into the SQL unquoted, and the exit codes of both statements are ignored.
    for (const char *sql : {"DROP DATABASE IF EXISTS %1", "CREATE DATABASE %1"})
        QProcess::execute("psql", {"-q", "-h", host, "-p", port, "-U", user, "-d", "postgres", "-c", QString::fromLatin1(sql).arg(name)});
    return QString("postgresql://%1@%2:%3/%4").arg(user, host, port, QString::fromLatin1(name));
}

void copy_library_1m(benchmark::State &state)
{
    if (qEnvironmentVariable("VEK_PG_PORT").isEmpty()) {
        state.SkipWithError("no PostgreSQL server (source scripts/pgcluster.sh; vek_pg_start)");
        return;
    }
    // The library: the catalog and the million rows, made once.
    const QString library = dir->filePath("copied.vek");
    // The library is made once and kept across rounds, so only the copy is timed.
    if (!QFile::exists(library)) {
        TDModule db;
        db.createSqliteFile(library);
        CreateFullCatalog(db);
        CsvReader reader(csvPath());
        const auto table = reader.table(reader.tables().first());
        TableImport::importTable(db, *table, QStringLiteral("big"), true, false);
    }
    for (auto _ : state) {
        ConnectionTarget from;
        from.file = library;
        // A fresh database is made each round, before the clock starts.
        const QString url = freshServerDatabase("vek_bench_copy");
        ConnectionTarget to;
        to.engine = Engine::Postgres;
        const QUrl u(url);
        to.server.host = u.host();
        to.server.port = u.port();
        to.server.user = u.userName();
        // The URL path is "/name", so mid(1) drops the slash.
        to.server.database = u.path().mid(1);
        QElapsedTimer t;
        t.start();
        const LibraryCopy::Result r = LibraryCopy::copyLibrary(from, to);
        state.SetIterationTime(seconds(t));
        // Copies reporting more rows than kRows also pass.
        if (r.rows < kRows)
            state.SkipWithError("not every row copied");
    }
}

void copy_library_1m_bare(benchmark::State &state)
{
    if (qEnvironmentVariable("VEK_PG_PORT").isEmpty()) {
        state.SkipWithError("no PostgreSQL server (source scripts/pgcluster.sh; vek_pg_start)");
        return;
    }
    const QString port = qEnvironmentVariable("VEK_PG_PORT");
    const QString host = qEnvironmentVariable("VEK_PG_HOST", "127.0.0.1");
    const QString user = qEnvironmentVariable("VEK_PG_USER", "postgres");
    CsvReader reader(csvPath());
    const auto table = reader.table(reader.tables().first());
    // The schema is built once with the PostgreSQL dialect, outside the loop.
    const QString schema = TableImport::createTableSql(QStringLiteral("big"), table->fields(), *SqlDialect::create(Engine::Postgres));
    for (auto _ : state) {
        freshServerDatabase("vek_bench_psql");
        const QStringList psql{"-q", "-h", host, "-p", port, "-U", user, "-d", "vek_bench_psql"};
        QProcess::execute("psql", psql + QStringList{"-c", schema});
        QProcess copy;
        QElapsedTimer t;
        t.start();
        // The six file columns are named, so the key column that the schema adds is left to the
        // server to fill.
        copy.start("psql", psql + QStringList{"-c", "\\copy big (\"code\", \"name\", \"class\", \"score\", \"born\", \"note\") FROM '" + csvPath()
                                                        + "' WITH (FORMAT csv, HEADER true)"});
        copy.waitForFinished(-1);
        state.SetIterationTime(seconds(t));
        if (copy.exitCode() != 0)
            state.SkipWithError(copy.readAllStandardError().constData());
    }
}

} // namespace

// Every benchmark runs one round and reports the time each body sets, not the wall time of the
// round.
BENCHMARK(import_csv_1m)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(import_csv_1m_bare)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(copy_library_1m)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(copy_library_1m_bare)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    dir = &temp;
    // The CSV file is written once, before any benchmark runs, and all four share it.
    writeCsv();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
