// export_csv_1m: every row of the million-row grid written to CSV through the grid's
// export (its model, the export writer, GB18030 as users get it), against the sqlite3
// shell's ".mode csv" export of the same columns in the same order.

#include "BenchLibrary.h"
#include "BenchWindow.h"

#include "grid/GridSession.h"
#include "reports/ModelReportSource.h"
#include "reports/TableExport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vek::bench {

namespace {

Window *on = nullptr;
QString libraryPath;
std::unique_ptr<GridSession> grid;

void VekExportCsv(benchmark::State &state)
{
    // The grid is open and loaded, as it is when the user exports.
    if (!grid) {
        GridResource r;
        r.title = r.table = QString::fromLatin1(kBig);
        grid = std::make_unique<GridSession>(on->ctx, r);
        grid->open();
        grid->buildColumns();
        grid->waitLoaded();
    }
    const QString path = QFileInfo(libraryPath).dir().filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QList<ModelReportSource::Column> columns;
        for (int c = 0; c < grid->model().fieldCount(); ++c)
            columns.append({c, 64});
        ModelReportSource source(&grid->model(), columns);
        const TableExport::Result r = TableExport::write(source, TableExport::Format::Csv, path);
        state.SetIterationTime(ms(t) / 1000.0);
        if (!r.ok || QFileInfo(path).size() < kRows * 10)
            state.SkipWithError("the file was not written whole");
        state.counters["columns"] = columns.size();
    }
    QFile::remove(path);
}

void FloorExportCsv(benchmark::State &state)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell (scripts/deps.sh installs it)");
        return;
    }
    const QString path = QFileInfo(libraryPath).dir().filePath(QStringLiteral("floor.csv"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setStandardOutputFile(path);
        p.start(shell, {QStringLiteral("-readonly"), QStringLiteral("-csv"), QStringLiteral("-header"), libraryPath,
                        QStringLiteral("SELECT ") + QStringLiteral("\"id\", \"name\", \"class\", \"score\", \"birthday\"")
                            + QStringLiteral(" FROM \"big\" ORDER BY rowid")});
        const bool ok = p.waitForFinished(600000) && p.exitCode() == 0;
        state.SetIterationTime(ms(t) / 1000.0);
        if (!ok || QFileInfo(path).size() < kRows * 10)
            state.SkipWithError("the shell wrote no whole file");
    }
    QFile::remove(path);
}

} // namespace

void RegisterExportBenchmarks(Window &window, const QString &library, std::vector<const char *> &names)
{
    on = &window;
    libraryPath = library;
    names.push_back("export_csv_1m");
    registerPair("export_csv_1m", VekExportCsv, FloorExportCsv, 3);
}

void CloseExportBenchmarks()
{
    grid.reset();
}

} // namespace vek::bench
