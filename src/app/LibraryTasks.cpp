/*
 * Runs the command-line library tasks that need no main window: importing a file's tables into a
 * library, appending a file's records to a grid application's table, and copying a whole library
 * between engines. LibraryTask::take pulls the task's options out of the argument list, and
 * RunLibraryTask reports any parse error, then dispatches on the task's kind. Each work path opens
 * a connection and logs in through logIn. A VekError becomes an error message and exit code 1;
 * usage errors give 2 and success gives 0. The grid append reuses the grid session and import
 * code, with AgreeingPrompter answering their questions.
 */
#include "LibraryTasks.h"

#include "app/CurrentResource.h"
#include "app/GridHandOver.h"
#include "catalog/LibraryCopy.h"
#include "catalog/LibraryFile.h"
#include "grid/GridSession.h"
#include "import/GridImport.h"
#include "import/GridImportFields.h"
#include "import/SourceError.h"
#include "import/SourceReader.h"
#include "import/TableImport.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "security/UserAccounts.h"

#include <QFileInfo>
#include <QTextStream>

namespace vek {

namespace {

// The user named on the command line agreed to the import's questions by asking for it.
class AgreeingPrompter : public Prompter {
public:
    explicit AgreeingPrompter(Prompter &out) : m_out(out) {}
    void message(const QString &caption, const QString &text, Icon icon) override { m_out.message(caption, text, icon); }
    // Shows the question as an information message and answers it: Ok when the buttons are Ok or
    // OkCancel, Yes for every other button set. An import therefore goes on wherever it would
    // otherwise wait for a user.
    Answer question(const QString &caption, const QString &text, Buttons buttons, Icon icon) override
    {
        m_out.message(caption, text, Icon::Information);
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &defaultText,
                                 bool password) override
    {
        return m_out.input(caption, prompt, defaultText, password);
    }

private:
    Prompter &m_out;
};

// Logs in as $VEK2000_USER / $VEK2000_PASSWORD, as unattended work does.
bool logIn(AppContext &ctx)
{
    // Name and password come from the environment, each with a built-in default when unset. A
    // failed login shows the usual warning, and the callers then exit with 1.
    const QString name = qEnvironmentVariable("VEK2000_USER", QStringLiteral("admin"));
    const std::optional<UserRecord> user
        = UserAccounts(ctx.db).login(name, qEnvironmentVariable("VEK2000_PASSWORD", QStringLiteral("admin")));
    if (!user) {
        ctx.prompter.warning(QStringLiteral("系统无法让您登录。请确定您的用户名，然后再次输入密码。"
                                            "密码必须使用正确的大小写。请确定是否因为疏忽而按下了Caps Lock。"));
        return false;
    }
    ctx.user.name = user->name;
    ctx.user.level = user->level;
    ctx.user.group = user->group;
    return true;
}

// Appends the file's records to the table of the grid application titled into.
int importInto(AppContext &ctx, const LibraryTask &task)
{
    int id = 0;
    // ResourcesByTitle lists grids first, so the first Grid entry is the lowest-id grid
    // application with that title. Data forms and external entries with the same title are passed
    // over.
    for (const TitledResource &r : ResourcesByTitle(ctx.db, task.into)) {
        if (r.kind == ResourceKind::Grid) {
            id = r.id;
            break;
        }
    }
    if (id == 0) {
        ctx.prompter.error(QStringLiteral("没有名为“%1”的表格应用。").arg(task.into));
        return 1;
    }
    const CurrentResource resource = LoadCurrentResource(ctx, id);
    AgreeingPrompter agreeing(ctx.prompter);
    // The session is brought up step by step, and waitLoaded comes before records() so the import
    // works on the fully loaded record set.
    GridSession session(ctx, GridResourceFor(resource, false));
    session.open();
    session.setUpRules();
    session.buildColumns();
    session.waitLoaded();
    // The import's questions go to agreeing, so nothing waits for input. The table named by
    // --table, if any, picks which table of the file is read.
    GridImport import(session.records(), agreeing, GridImportFields(session));
    import.setSourceTable(task.table);
    const std::optional<qint64> saved = import.run(task.file, GridImport::Mode::Append);
    // Every record of the file, or the import stopped (a refusal, a failure): that is undone work.
    return saved && import.finished() ? 0 : 1;
}

// Imports the file's tables as new tables, as "导入数据表" does.
int importTables(AppContext &ctx, const LibraryTask &task)
{
    const auto reader = SourceReader::open(task.file);
    // A file with one table and one of these suffixes names its target after the file; otherwise
    // each target is named after its table entry.
    const bool singleTableFile = reader->tables().size() == 1
                                 && QStringList{"dbf", "db", "csv", "txt"}.contains(QFileInfo(task.file).suffix().toLower());
    QStringList entries = TableImport::withoutCatalogNames(reader->tables());
    // --table narrows the list to that one entry. It fails with exit 1 when the file has no such
    // table once catalog names are removed.
    if (!task.table.isEmpty()) {
        if (!entries.contains(task.table)) {
            ctx.prompter.error(QStringLiteral("无法读取文件“%1”：没有数据表“%2”。").arg(task.file, task.table));
            return 1;
        }
        entries = {task.table};
    }
    if (!task.as.isEmpty() && entries.size() != 1) {
        ctx.prompter.error(QStringLiteral("--as 只能用于一个数据表，请用 --table 选择。"));
        return 1;
    }
    const bool single = entries.size() == 1;
    int imported = 0;
    for (const QString &entry : entries) {
        // --as wins over both naming rules, and the check above ensures it is only used with a
        // single entry.
        const QString target = !task.as.isEmpty() ? task.as
                               : singleTableFile  ? TableImport::targetNameForFile(task.file)
                                                  : TableImport::targetNameForTable(entry);
        // A refused or declined target is skipped without being counted, which later makes the
        // exit code 1.
        if (TableImport::isRefusedTarget(target)) {
            ctx.prompter.warning(QStringLiteral("“%1”是系统表的名称，不能作为导入的表名。").arg(target));
            continue;
        }
        bool replace = false;
        if (ctx.db.tableExists(target)) {
            // Without a window nobody answers: the table stays, as a "no" leaves it.
            if (ctx.prompter.question(QStringLiteral("系统提示！"), TableImport::existsQuestion(target),
                                      Prompter::Buttons::YesNo, Prompter::Icon::Information)
                != Prompter::Answer::Yes)
                continue;
            replace = true;
        }
        // The row count feeds only the message; a table counts as imported once importTable
        // returns.
        const auto source = reader->table(entry);
        const std::optional<qint64> rows = TableImport::importTable(ctx.db, *source, target, true, replace);
        if (single)
            ctx.prompter.info(TableImport::importedMessage(target, rows));
        ++imported;
    }
    if (!single)
        ctx.prompter.info(TableImport::importedTablesMessage(imported));
    // Exit 0 only when every listed entry was imported and there was at least one. Three entries
    // with one skipped give 2 of 3 and exit 1, and so does an empty list.
    return imported == entries.size() && imported > 0 ? 0 : 1;
}

int runImport(const LibraryTask &task, const QString &library, const QString &iniPath, Prompter &prompter)
{
    // A missing library path is a usage error with exit 2; a library that cannot be opened gives
    // 1.
    if (library.isEmpty()) {
        prompter.error(QStringLiteral("--import 需要资源库文件 (LIB.vek)。"));
        return 2;
    }
    TDModule db;
    if (!OpenLibraryFile(db, library, prompter))
        return 1;
    IniFile ini(AppPaths::settingsFile(iniPath));
    SystemClock clock;
    AppContext ctx{db, ini, prompter, clock};
    try {
        if (!logIn(ctx))
            return 1;
        return task.into.isEmpty() ? importTables(ctx, task) : importInto(ctx, task);
    } catch (const VekError &e) {
        prompter.error(e.message());
        return 1;
    }
}

// A whole library from one engine to the other, by a system user of the source.
int runCopy(const LibraryTask &task, const QString &iniPath, Prompter &prompter)
{
    IniFile ini(AppPaths::settingsFile(iniPath));
    QString error;
    // The target is parsed only when the source parsed, so error holds the text of the first
    // failure.
    const std::optional<ConnectionTarget> from = LibraryCopy::parseTarget(task.copySource, ini, &error);
    const std::optional<ConnectionTarget> to = from ? LibraryCopy::parseTarget(task.copyTarget, ini, &error) : std::nullopt;
    if (!from || !to) {
        prompter.error(error);
        return 2;
    }
    // A copy within one engine is refused as a usage error.
    if (from->engine == to->engine) {
        prompter.error(QStringLiteral("资源库只能在 .vek 文件和 PostgreSQL 数据库之间复制。"));
        return 2;
    }
    try {
        TDModule db;
        // The source is opened only to check the login, and the user must be a system user there.
        // This connection is closed before copyLibrary is given both targets.
        db.openReader(*from);
        SystemClock clock;
        AppContext ctx{db, ini, prompter, clock};
        if (!logIn(ctx))
            return 1;
        if (!ctx.user.isSystemUser()) {
            prompter.warning(QStringLiteral("只有系统用户可以复制资源库。"));
            return 1;
        }
        db.close();
        prompter.info(LibraryCopy::doneMessage(LibraryCopy::copyLibrary(*from, *to)));
        return 0;
    } catch (const VekError &e) {
        prompter.error(e.message());
        return 1;
    }
}

} // namespace

LibraryTask LibraryTask::take(QStringList &arguments)
{
    LibraryTask t;
    // Takes the option at i and its value and removes both from the list. A missing value, or one
    // starting with --, sets error and removes only the option. ['vek', '--import', 'a.xls',
    // 'LIB.vek'] leaves file = a.xls and arguments ['vek', 'LIB.vek'].
    const auto value = [&](qsizetype i, QString *into) {
        if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))) {
            t.error = QStringLiteral("%1 needs a value").arg(arguments[i]);
            arguments.remove(i);
            return;
        }
        *into = arguments[i + 1];
        arguments.remove(i, 2);
    };
    // Starts at 1 to skip the program name. i advances only past arguments that are not task
    // options, so whatever remains is left for the caller, such as the library path.
    for (qsizetype i = 1; i < arguments.size();) {
        const QString a = arguments[i];
        if (a == QLatin1String("--import")) {
            t.kind = Kind::Import;
            value(i, &t.file);
        } else if (a == QLatin1String("--table")) {
            value(i, &t.table);
        } else if (a == QLatin1String("--as")) {
            value(i, &t.as);
        } else if (a == QLatin1String("--into")) {
            value(i, &t.into);
        } else if (a == QLatin1String("--copy-library")) {
            t.kind = Kind::CopyLibrary;
            // Needs two more arguments, which are not checked for a leading --; when there are
            // fewer, the rest of the list is dropped along with the error.
            if (i + 2 >= arguments.size()) {
                t.error = QStringLiteral("--copy-library needs SOURCE and TARGET");
                arguments.remove(i, arguments.size() - i);
                break;
            }
            t.copySource = arguments[i + 1];
            t.copyTarget = arguments[i + 2];
            arguments.remove(i, 3);
        } else {
            ++i;
        }
        if (!t.error.isEmpty())
            break;
    }
    // --table, --as or --into without --import is an error, and so is --into together with --as.
    if (t.error.isEmpty() && t.kind != Kind::Import && !(t.table.isEmpty() && t.as.isEmpty() && t.into.isEmpty()))
        t.error = QStringLiteral("--table, --as and --into go with --import");
    if (t.error.isEmpty() && !t.into.isEmpty() && !t.as.isEmpty())
        t.error = QStringLiteral("--as and --into exclude each other");
    // An error raised by the options alone still leaves kind set, so the result does not look like
    // a start with no task.
    if (!t.error.isEmpty() && t.kind == Kind::None)
        t.kind = Kind::Import;
    return t;
}

QString LibraryTask::usage()
{
    return QStringLiteral(
        "  --import FILE [--table SOURCE] [--as TARGET] [--into TITLE] LIB.vek\n"
        "                      import the tables of FILE (.mdb .xls .xlsx .db .dbf .csv .txt) into LIB.vek,\n"
        "                      or with --into append its records to the table of the grid application TITLE\n"
        "  --copy-library SOURCE TARGET\n"
        "                      copy a whole library between a .vek file and a PostgreSQL database\n"
        "                      (postgresql://host:port/db, or DATABASE for the settings file's connection)\n");
}

int RunLibraryTask(const LibraryTask &task, const QString &library, const QString &iniPath, Prompter &prompter)
{
    // A parse error is printed to stderr with the usage text and gives exit 2. A task of kind None
    // does nothing and returns 0.
    if (!task.error.isEmpty()) {
        QTextStream(stderr) << task.error << '\n' << LibraryTask::usage();
        return 2;
    }
    if (task.kind == LibraryTask::Kind::Import)
        return runImport(task, library, iniPath, prompter);
    if (task.kind == LibraryTask::Kind::CopyLibrary)
        return runCopy(task, iniPath, prompter);
    return 0;
}

} // namespace vek
