/*
 * Chooses how the program runs from its arguments: library tasks and command-line tasks without a
 * GUI application, file output on an offscreen platform, a screenshot, or the normal main window.
 * For the GUI paths it builds the AppContext from the database module, settings file, a prompter
 * and the clock, then the main window.
 */
#include "Program.h"

#include "OutputTask.h"
#include "ResourceShell.h"
#include "TfrmMain.h"
#include "app/CommandLine.h"
#include "app/LibraryTasks.h"
#include "app/SettingsDefaults.h"
#include "grid/ui/RecordWindow.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/QtTexts.h"
#include "platform/TDModule.h"
#include "platform/ui/WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QHostInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>
#include <QTimer>

namespace vek {

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList args;
    // Each argument is decoded with fromLocal8Bit, in the system's local encoding.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Single instance: a second program with "Mutex" on ends at once, silently.
bool anotherInstanceRuns(QLocalServer &server)
{
    // The name includes $USER, so each user account has its own single instance.
    const QString name = QStringLiteral("VEK2000_TOOLS-") + qEnvironmentVariable("USER");
    QLocalSocket probe;
    probe.connectToServer(name);
    // A server answering within 200 ms means another instance runs; otherwise a stale name is
    // removed before this process listens on it.
    if (probe.waitForConnected(200))
        return true;
    QLocalServer::removeServer(name);
    server.listen(name);
    return false;
}

int screenshot(TfrmMain &main, const QString &path)
{
    main.show();
    main.startUp();
    // The grab shows the opened window complete: its count, tree and footers.
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList()) {
        if (auto *w = dynamic_cast<ResourceWindow *>(sub->widget()))
            w->finishLoading();
    }
    QApplication::processEvents();
    const bool ok = main.grab().save(path);
    if (!ok)
        QTextStream(stderr) << QStringLiteral("不能保存截图: ") << path << '\n';
    return ok ? 0 : 1;
}

} // namespace

int RunProgram(int argc, char **argv)
{
    QStringList arguments = argumentsOf(argc, argv);
    // Library-task options are taken out first so CommandLine::parse never sees them; a task runs
    // only if the rest parsed cleanly.
    const LibraryTask task = LibraryTask::take(arguments);
    const CommandLine cl = CommandLine::parse(arguments);
    if (task.kind != LibraryTask::Kind::None && cl.error.isEmpty()) {
        // These paths need no window, so a QCoreApplication and a console prompter serve.
        QCoreApplication app(argc, argv);
        ConsolePrompter prompter;
        return RunLibraryTask(task, cl.libraryPath, cl.iniPath, prompter);
    }
    if (!cl.error.isEmpty() || !cl.newLibrary.isEmpty() || !cl.demoLibrary.isEmpty()) {
        QCoreApplication app(argc, argv);
        ConsolePrompter prompter;
        // A task with no exit code of its own ends with 0.
        return RunCommandLineTask(cl, prompter).value_or(0);
    }
    // A file written from the command line shows no window: no display is needed.
    if (cl.writesOutput() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vek2000"));
    QApplication::setApplicationVersion(QStringLiteral("0.1"));
    QApplication::setQuitOnLastWindowClosed(true);
    InstallQtTexts(app);

    IniFile ini(AppPaths::settingsFile(cl.iniPath));
    QLocalServer instance;
    // File output ignores the single-instance setting, so it can run beside an open window.
    if (!cl.writesOutput() && SettingBool(ini, "vek2000", "Mutex") && anotherInstanceRuns(instance))
        return 0;

    TDModule db;
    // Unattended, no box may wait: messages go to standard error and questions are answered No.
    const bool unattended = !cl.screenshot.isEmpty() || cl.writesOutput();
    WidgetPrompter widgetPrompter;
    ConsolePrompter consolePrompter;
    Prompter &prompter = unattended ? static_cast<Prompter &>(consolePrompter) : widgetPrompter;
    SystemClock clock;
    AppContext ctx{db, ini, prompter, clock};
    ctx.computerName = QHostInfo::localHostName().left(15);
    ctx.sqlServerSwitch = cl.sqlServer;

    TfrmMain::Options options;
    options.libraryArgument = cl.libraryPath;
    options.sqlServer = cl.sqlServer;
    options.workingDir = QDir::currentPath();
    // Unattended runs turn off autoStart; they call startUp themselves after setting the login.
    options.autoStart = !unattended;
    options.openTitle = cl.openTitle;
    TfrmMain main(ctx, options);
    widgetPrompter.setParent(&main);

    if (cl.writesOutput())
        return RunOutputTask(cl, main);
    if (unattended) {
        // Unattended: log in as the user the environment names (the demo's admin by default).
        main.shell().setUnattendedLogin(qEnvironmentVariable("VEK2000_USER", QStringLiteral("admin")),
                                        qEnvironmentVariable("VEK2000_PASSWORD", QStringLiteral("admin")));
        return screenshot(main, cl.screenshot);
    }
    main.show();
    return app.exec();
}

} // namespace vek
