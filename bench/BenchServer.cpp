/*
 * Loads the million-row table onto a PostgreSQL server and runs the floor side there through
 * libpq. OpenServerLibrary drops and recreates a database of its own through the server's postgres
 * database. It then opens the application's connection and a separate libpq connection on it, and
 * fill creates the catalog through the first and loads the rows with COPY through the second. Each
 * floor statement is prepared under a name, run once and deallocated, and every value is read, so
 * each call pays the same preparing cost. Failures surface as std::runtime_error with libpq's
 * message.
 */
#include "BenchServer.h"

#include "BenchLibrary.h"

#include "catalog/Catalog.h"
#include "platform/Query.h"

#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>

namespace vek::bench {

namespace {

// Dropped and recreated on every open, so nothing is kept between runs.
const char *const kDatabase = "vek_bench";

std::string conninfo(const ServerParams &p)
{
    // arg(p.user, p.database) fills %3 and %4 in one call.
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(p.host).arg(p.port).arg(p.user, p.database).toStdString();
}

PGconn *connect(const ServerParams &p)
{
    // PQconnectdb returns a connection object even on failure. Its message is copied before
    // PQfinish, then the object is finished so it does not linger.
    PGconn *c = PQconnectdb(conninfo(p).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("libpq: " + why);
    }
    return c;
}

void exec(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const auto status = PQresultStatus(r);
    // The message is copied before PQclear; only command and row results count as success.
    const std::string why = PQerrorMessage(c);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(sql) + ": " + why);
}

// Prepares sql under name and runs it once with the given text parameters.
PGresult *run(PGconn *c, const char *name, const char *sql, int params = 0, const char *const *values = nullptr)
{
    // Null types let the server infer the parameter types from the text values.
    PGresult *p = PQprepare(c, name, sql, params, nullptr);
    if (PQresultStatus(p) != PGRES_COMMAND_OK) {
        const std::string why = PQerrorMessage(c);
        PQclear(p);
        throw std::runtime_error(std::string(sql) + ": " + why);
    }
    PQclear(p);
    // The last argument, 0, asks for the results in text format.
    PGresult *r = PQexecPrepared(c, name, params, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string why = PQerrorMessage(c);
        PQclear(r);
        throw std::runtime_error(std::string(sql) + ": " + why);
    }
    const std::string dealloc = std::string("DEALLOCATE ") + name;
    // Deallocating frees the name, so the next call can prepare it again; a second prepare under a
    // live name would fail.
    exec(c, dealloc.c_str());
    return r;
}

// Every value of the result, as a screen or a key list takes it.
void readAll(PGresult *r)
{
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(PQgetvalue(r, i, c));
    }
}

void fill(ServerLibrary &lib)
{
    CreateFullCatalog(lib.db);
    Query::run(lib.db, QStringLiteral("CREATE TABLE big (id integer PRIMARY KEY, name varchar(40), class varchar(20), "
                                      "score double precision, birthday date)"));
    Query::run(lib.db, QStringLiteral("INSERT INTO usys_dict (TableName, EField, fvtSum, fvtAvg, fvtCount) "
                                      "VALUES ('big', 'score', true, true, true)"));
    // Text-format COPY: fields separated by tabs, each row ended by a newline, as the lambda below
    // builds them.
    PGresult *copy = PQexec(lib.raw, "COPY big (id, name, class, score, birthday) FROM STDIN");
    const bool copying = PQresultStatus(copy) == PGRES_COPY_IN;
    PQclear(copy);
    if (!copying)
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(lib.raw));
    QByteArray chunk;
    auto flush = [&] {
        if (PQputCopyData(lib.raw, chunk.constData(), int(chunk.size())) != 1)
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(lib.raw));
        chunk.clear();
    };
    ForEachRow([&](int id, const QString &name, const QString &cls, double score, const QDate &born) {
        // 17 significant digits let the double come back exactly, so the server holds the same
        // scores as the SQLite file.
        chunk += QByteArray::number(id) + '\t' + name.toUtf8() + '\t' + cls.toUtf8() + '\t' + QByteArray::number(score, 'g', 17)
                 + '\t' + born.toString(Qt::ISODate).toLatin1() + '\n';
        // The buffer is sent once it passes 1 << 20 = 1,048,576 bytes, which bounds memory over a
        // million rows.
        if (chunk.size() > (1 << 20))
            flush();
    });
    // Sends the rows left after the last full chunk.
    flush();
    if (PQputCopyEnd(lib.raw, nullptr) != 1)
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(lib.raw));
    // After PQputCopyEnd the first result carries the outcome of the COPY. The rest are drained
    // until null, so the connection is free for the next command.
    PGresult *r = PQgetResult(lib.raw);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(lib.raw)))
        PQclear(r);
    if (!ok)
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(lib.raw));
    exec(lib.raw, "VACUUM ANALYZE big");
    // The server would otherwise write the loaded table out in the background while the
    // first figures are measured, on a machine of two cores. Only a superuser may ask.
    PQclear(PQexec(lib.raw, "CHECKPOINT"));
}

} // namespace

ServerLibrary *OpenServerLibrary()
{
    // Without VEK_PG_PORT no server is used and the caller gets nullptr; host and user fall back
    // to the defaults below.
    if (qEnvironmentVariable("VEK_PG_PORT").isEmpty())
        return nullptr;
    auto *lib = new ServerLibrary;
    lib->params.host = qEnvironmentVariable("VEK_PG_HOST", "127.0.0.1");
    lib->params.port = qEnvironmentVariableIntValue("VEK_PG_PORT");
    lib->params.user = qEnvironmentVariable("VEK_PG_USER", "postgres");
    {
        // The drop and create run on a connection to the postgres database, since PostgreSQL
        // cannot drop the database a session is connected to. WITH (FORCE) ends other sessions on
        // it.
        ServerParams admin = lib->params;
        admin.database = QStringLiteral("postgres");
        PGconn *c = connect(admin);
        try {
            exec(c, (std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)").c_str());
            exec(c, (std::string("CREATE DATABASE ") + kDatabase + " ENCODING 'UTF8' TEMPLATE template0").c_str());
        } catch (...) {
            PQfinish(c);
            throw;
        }
        PQfinish(c);
    }
    lib->params.database = QString::fromLatin1(kDatabase);
    lib->db.openServer(lib->params);
    lib->raw = connect(lib->params);
    fill(*lib);
    return lib;
}

void CloseServerLibrary(ServerLibrary *lib)
{
    // A null library is accepted, so OpenServerLibrary's result can be passed straight in.
    if (!lib)
        return;
    PQfinish(lib->raw);
    lib->db.close();
    delete lib;
}

void PgFloorOpenComplete(ServerLibrary &lib)
{
    const char *first[] = {"128"};
    // id is selected twice, matching the rowid-plus-columns shape of the SQLite first-rows
    // statement.
    PGresult *r = run(lib.raw, "first", "SELECT \"id\", \"id\", \"name\", \"class\", \"score\", \"birthday\" FROM \"big\" "
                                        "ORDER BY \"id\" LIMIT $1", 1, first);
    readAll(r);
    PQclear(r);
    r = run(lib.raw, "keys", "SELECT \"id\" FROM \"big\" ORDER BY \"id\"");
    // Every key must come back: any count other than kRows throws.
    if (PQntuples(r) != kRows)
        throw std::runtime_error("floor read the wrong keys");
    readAll(r);
    PQclear(r);
    r = run(lib.raw, "tree", "SELECT \"class\", COUNT(*) FROM \"big\" GROUP BY \"class\" ORDER BY \"class\"");
    readAll(r);
    PQclear(r);
    r = run(lib.raw, "footers", "SELECT SUM(\"score\"), AVG(\"score\"), COUNT(\"score\") FROM \"big\"");
    readAll(r);
    PQclear(r);
}

long PgFloorSortedKeys(ServerLibrary &lib, const char *orderBy)
{
    // orderBy is pasted into the text as given, with id appended to break ties; the number of keys
    // read is returned.
    const std::string sql = std::string("SELECT \"id\" FROM \"big\" ORDER BY ") + orderBy + ", \"id\"";
    PGresult *r = run(lib.raw, "sorted", sql.c_str());
    readAll(r);
    const long n = PQntuples(r);
    PQclear(r);
    return n;
}

} // namespace vek::bench
