/*
 * Reads the program's arguments into a CommandLine and runs the options that need no window.
 * parse() skips the program name and tries each argument against both option tables. Values can be
 * given as "--name value" or "--name=value". The bare words sqlserver and {debug} are matched
 * case-insensitively, and the first other plain word is the library path. After all arguments are
 * read, outputProblem() checks the export and report options together. RunCommandLineTask() then
 * handles a parse error first, then --new, then --make-demo.
 */
#include "CommandLine.h"

#include "DemoLibrary.h"
#include "catalog/LibraryFile.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QTextStream>

namespace vek {

namespace {

// Options that take a value, with where the value goes.
struct ValueOption {
    const char *name;
    // A pointer to a CommandLine member, so one table-driven routine can store the value of any
    // option.
    QString CommandLine::*target;
};

const ValueOption kValueOptions[] = {
    {"--ini", &CommandLine::iniPath},
    {"--new", &CommandLine::newLibrary},
    {"--make-demo", &CommandLine::demoLibrary},
    {"--screenshot", &CommandLine::screenshot},
    {"--open", &CommandLine::openTitle},
};

// These options are matched like the others, but only outputProblem() checks how they combine.
const ValueOption kOutputOptions[] = {
    {"--export", &CommandLine::exportTitle}, {"--format", &CommandLine::exportFormat},
    {"--output", &CommandLine::outputPath},  {"--report", &CommandLine::reportTitle},
    {"--pdf", &CommandLine::pdfPath},        {"--title", &CommandLine::reportHeading},
};

// What an export or a report to PDF lacks, or empty.
QString outputProblem(const CommandLine &cl)
{
    if (!cl.exportTitle.isEmpty() && !cl.reportTitle.isEmpty())
        return QStringLiteral("--export and --report cannot be given together");
    if (!cl.exportTitle.isEmpty()) {
        if (cl.exportFormat.isEmpty() || cl.outputPath.isEmpty())
            return QStringLiteral("--export needs --format and --output");
        // The format is compared in lower case, so "CSV" is accepted.
        if (!QStringList({"csv", "txt", "htm", "rtf", "xlsx", "doc", "xml"}).contains(cl.exportFormat.toLower()))
            return QStringLiteral("unknown export format %1").arg(cl.exportFormat);
    } else if (!cl.exportFormat.isEmpty() || !cl.outputPath.isEmpty()) {
        return QStringLiteral("--format and --output go with --export");
    }
    if (!cl.reportTitle.isEmpty() && cl.pdfPath.isEmpty())
        return QStringLiteral("--report needs --pdf");
    if (cl.reportTitle.isEmpty() && (!cl.pdfPath.isEmpty() || !cl.reportHeading.isEmpty()))
        return QStringLiteral("--pdf and --title go with --report");
    // Writing output needs a library file or server mode to read from.
    if (cl.writesOutput() && cl.libraryPath.isEmpty() && !cl.sqlServer)
        return QStringLiteral("a library (LIBRARY.vek or sqlserver) is needed");
    return {};
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        bool matched = false;
        bool missing = false;
        // Only one option can match, because an exact name or a name followed by '=' identifies
        // exactly one option.
        auto take = [&](const ValueOption &o) {
            const QString name = QString::fromLatin1(o.name);
            if (a == name) {
                // When an option that needs a value is the last argument, parse() returns at once
                // and outputProblem() is never run.
                if (i + 1 >= arguments.size()) {
                    cl.error = QStringLiteral("%1 needs a value").arg(name);
                    missing = true;
                    return;
                }
                // The next argument is taken as the value even if it starts with "--". For
                // example, "--ini --new" sets iniPath to "--new".
                cl.*o.target = arguments[++i];
                matched = true;
            } else if (a.startsWith(name + '=')) {
                // For "--format=csv", the name "--format" is 8 characters, so mid(9) gives "csv".
                cl.*o.target = a.mid(name.size() + 1);
                matched = true;
            }
        };
        for (const ValueOption &o : kValueOptions)
            take(o);
        for (const ValueOption &o : kOutputOptions)
            take(o);
        if (missing)
            return cl;
        if (matched)
            continue;
        if (a.compare(QLatin1String("sqlserver"), Qt::CaseInsensitive) == 0)
            cl.sqlServer = true;
        else if (a.compare(QLatin1String("{debug}"), Qt::CaseInsensitive) == 0)
            cl.debug = true;
        else if (a.startsWith(QLatin1String("--"))) {
            cl.error = QStringLiteral("unknown option %1").arg(a);
            return cl;
        } else if (cl.libraryPath.isEmpty())
            cl.libraryPath = a;
        else {
            cl.error = QStringLiteral("unexpected argument %1").arg(a);
            return cl;
        }
    }
    // Runs only when the loop ends normally; an empty result leaves error empty.
    cl.error = outputProblem(cl);
    return cl;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "usage: vek2000 [LIBRARY.vek | sqlserver] [{debug}] [options]\n"
        "  --ini PATH          use PATH as the settings file\n"
        "  --new PATH          create a new resource library and exit\n"
        "  --make-demo PATH    create the demo library and exit\n"
        "  --open TITLE        open the resource TITLE after login, as a double-click in the tree does\n"
        "  --screenshot PNG    render the main window to PNG and exit (with --open, once that window is open)\n"
        "  --export TITLE --format csv|txt|htm|rtf|xlsx|doc|xml --output FILE\n"
        "                      write the records of resource TITLE into FILE and exit\n"
        "  --report TITLE --pdf FILE [--title TEXT]\n"
        "                      print the table of resource TITLE into a PDF file and exit\n"
        "  Exports and reports log in as $VEK2000_USER with $VEK2000_PASSWORD.\n");
}

std::optional<int> RunCommandLineTask(const CommandLine &cl, Prompter &prompter)
{
    // Bad arguments print the error and usage to stderr and exit with code 2.
    if (!cl.error.isEmpty()) {
        QTextStream(stderr) << cl.error << '\n' << CommandLine::usage();
        return 2;
    }
    if (!cl.newLibrary.isEmpty()) {
        TDModule db;
        // An empty result from CreateLibrary counts as failure and gives exit code 1. When both
        // --new and --make-demo are given, --new is checked first.
        return CreateLibrary(db, cl.newLibrary, prompter).isEmpty() ? 1 : 0;
    }
    if (!cl.demoLibrary.isEmpty()) {
        if (!MakeDemoLibrary(cl.demoLibrary, prompter))
            return 1;
        // The demo's calculated column lives in the settings file the program will use.
        IniFile ini(AppPaths::settingsFile(cl.iniPath));
        WriteDemoSettings(ini);
        // A failure to write the settings is only reported; the demo library is still created and
        // the exit code is 0.
        if (!ini.lastError().isEmpty())
            QTextStream(stderr) << QStringLiteral("演示设置未能写入 ") << ini.path() << ": " << ini.lastError() << '\n';
        QTextStream(stdout) << QStringLiteral("演示资源库已建立: ") << LibraryFileName(cl.demoLibrary) << '\n';
        return 0;
    }
    // Every other option, such as --open, --screenshot, --export or --report, is left for the
    // caller once the window is to start.
    return std::nullopt;
}

} // namespace vek
