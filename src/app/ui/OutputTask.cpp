/*
 * Drives one unattended export or report: sets the login from the environment before startUp so
 * startup logs in without a dialog, opens the resource through the opener and writes the file via
 * the grid, printing its absolute path to standard output on success.
 */
#include "OutputTask.h"

#include "ResourceOpener.h"
#include "ResourceShell.h"
#include "TfrmMain.h"
#include "app/CommandLine.h"
#include "app/ShellSession.h"
#include "grid/ui/TfrmDBGrid.h"

#include <QFileInfo>
#include <QTextStream>

namespace vek {

namespace {

// Writes the text to standard error and gives exit code 1.
int fail(const QString &text)
{
    QTextStream(stderr) << text << '\n';
    return 1;
}

} // namespace

int RunOutputTask(const CommandLine &cl, TfrmMain &main)
{
    const QString user = qEnvironmentVariable("VEK2000_USER");
    if (user.isEmpty())
        return fail(QStringLiteral("VEK2000_USER names no user"));
    main.shell().setUnattendedLogin(user, qEnvironmentVariable("VEK2000_PASSWORD"));
    main.startUp();
    if (!main.shell().session().loggedIn())
        return fail(QStringLiteral("未能登录资源库: %1").arg(cl.libraryPath));

    // An export title wins; otherwise the report title is opened and printed to PDF.
    const QString title = cl.exportTitle.isEmpty() ? cl.reportTitle : cl.exportTitle;
    auto *grid = dynamic_cast<TfrmDBGrid *>(main.shell().opener().openShown(title));
    if (!grid)
        return fail(QStringLiteral("资源未能打开: %1").arg(title));
    grid->finishLoading();

    if (!cl.exportTitle.isEmpty()) {
        const std::optional<TableExport::Format> format = TableExport::formatFor(cl.exportFormat);
        const QString path = TableExport::fileNameFor(cl.outputPath, *format);
        const TableExport::Result r = grid->exportTo(path, *format);
        // A failure without error text exits with 1 and prints nothing.
        if (!r.ok)
            return r.error.isEmpty() ? 1 : fail(QStringLiteral("文件未能生成：%1\n%2").arg(path, r.error));
        QTextStream(stdout) << QFileInfo(path).absoluteFilePath() << '\n';
        return 0;
    }
    QString error;
    if (!grid->printToPdf(cl.pdfPath, cl.reportHeading, &error))
        return error.isEmpty() ? 1 : fail(QStringLiteral("文件未能生成：%1\n%2").arg(cl.pdfPath, error));
    QTextStream(stdout) << QFileInfo(cl.pdfPath).absoluteFilePath() << '\n';
    return 0;
}

} // namespace vek
