#pragma once

#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QTemporaryDir>
#include <memory>

namespace vek::test {

// A fresh demo library with a settings file, a scripted prompter and a fixed clock: what
// window tests run the program's windows on. On SQLite it is a file in a temporary
// folder, opened by the test (libraryPath()); on the server it is a database of its own,
// opened here and dropped afterwards (nothing is made when no test cluster runs).
struct DemoFixture {
    explicit DemoFixture(Engine engine = Engine::Sqlite);
    ~DemoFixture();
    QString libraryPath() const;

    Engine engine;
    QTemporaryDir dir;
    TDModule db;
    std::unique_ptr<IniFile> ini;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0))};
    std::unique_ptr<AppContext> ctx;
    QString serverDatabase; // the server's copy of the demo
};

} // namespace vek::test
