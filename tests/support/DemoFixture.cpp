/*
 * Builds the demo library each DemoFixture runs on, making the costly template at most once per
 * test program and copying it for each fixture. On SQLite the template is a file in a temporary
 * folder kept until the program exits, copied to libraryPath() and left for the test to open. On
 * the server it is a database created from template0 and filled. It is then cloned with CREATE
 * DATABASE … TEMPLATE into one database per fixture, which the destructor drops. When no server is
 * configured the server branch makes nothing and db stays closed.
 */
#include "DemoFixture.h"

#include "TestSupport.h"

#include "app/DemoLibrary.h"
#include "catalog/Catalog.h"
#include "platform/DbError.h"
#include "platform/Query.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace vek::test {

namespace {

// The demo library is made once per test program and copied for each test: making it
// generates thousands of rows.
QString demoTemplate()
{
    // Declared static so the folder, and the template in it, live until the program ends.
    static QTemporaryDir folder;
    // Runs once, on first use. If making the library throws, the static is left uninitialised and
    // a later call tries again.
    static const QString path = [] {
        const QString p = QDir(folder.path()).filePath("template.vek");
        ConsolePrompter quiet;
        if (!MakeDemoLibrary(p, quiet))
            throw std::runtime_error("demo library could not be made");
        return p;
    }();
    return path;
}

void serverExec(const QString &sql)
{
    // Runs on the postgres database, because a session cannot drop the database it is connected
    // to.
    TDModule admin;
    admin.openServer(serverParams(QStringLiteral("postgres")));
    Query::run(admin, sql);
}

// The server's demo, made once per test program (with fewer generated scores) and
// copied as a template for each test; dropped as the program's application ends.
QString serverTemplate()
{
    static const QString name = [] {
        const QString n = QStringLiteral("vek_demo_%1").arg(QCoreApplication::applicationPid());
        // Drops a leftover of the same name, which can exist when a process id is reused.
        serverExec("DROP DATABASE IF EXISTS " + n);
        serverExec("CREATE DATABASE " + n + " ENCODING 'UTF8' TEMPLATE template0");
        {
            TDModule db;
            db.openServer(serverParams(n));
            CreateFullCatalog(db);
            FillDemoLibrary(db, 2000);
        }
        // Registered inside the one-time initialiser, so the drop is registered once. FORCE ends
        // leftover sessions, and any database error at shutdown is ignored.
        qAddPostRoutine([] {
            try {
                serverExec("DROP DATABASE IF EXISTS " + serverTemplate() + " WITH (FORCE)");
            } catch (const DbError &) {
            }
        });
        return n;
    }();
    return name;
}

// Numbers the server copies so that each fixture in the program gets its own name.
QAtomicInt g_copies;

} // namespace

DemoFixture::DemoFixture(Engine e) : engine(e)
{
    if (engine == Engine::Sqlite) {
        // A failed copy throws. The copy then gets owner read and write so it can be opened for
        // writing.
        if (!QFile::copy(demoTemplate(), libraryPath()))
            throw std::runtime_error("demo library could not be copied");
        QFile::setPermissions(libraryPath(), QFile::ReadOwner | QFile::WriteOwner);
    } else if (serverAvailable()) {
        const QString source = serverTemplate();
        // Example: with source vek_demo_123 the first copy is vek_demo_123_0 and the second is
        // vek_demo_123_1.
        serverDatabase = QStringLiteral("%1_%2").arg(source).arg(g_copies.fetchAndAddRelaxed(1));
        serverExec("CREATE DATABASE " + serverDatabase + " TEMPLATE " + source);
        db.openServer(serverParams(serverDatabase));
    }
    ini = std::make_unique<IniFile>(QDir(dir.path()).filePath("vek2000.Ini"));
    // The context refers to this fixture's members, so it must not outlive the fixture.
    ctx = std::make_unique<AppContext>(AppContext{db, *ini, prompter, clock});
    ctx->computerName = QStringLiteral("office-pc");
}

DemoFixture::~DemoFixture()
{
    // The connection is closed first so the drop does not meet this fixture's own session. With no
    // server copy there is nothing more to do.
    db.close();
    if (serverDatabase.isEmpty())
        return;
    try {
        // Errors are swallowed because a destructor must not throw.
        serverExec("DROP DATABASE IF EXISTS " + serverDatabase + " WITH (FORCE)");
    } catch (const DbError &) {
    }
}

QString DemoFixture::libraryPath() const
{
    return QDir(dir.path()).filePath("demo.vek");
}

} // namespace vek::test
