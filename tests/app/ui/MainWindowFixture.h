#pragma once

// The real main window on a fresh demo library, offscreen, answering through the scripted
// prompter.

#include "app/ui/TfrmMain.h"
#include "app/ui/ResourceShell.h"
#include "platform/Query.h"
#include "support/DemoFixture.h"
#include "support/ModalDialog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <memory>

namespace vek::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { main = makeMain(); }
    // Closing asks; the tests that do not close answer nothing.
    void TearDown() override { main.reset(); }

    std::unique_ptr<TfrmMain> makeMain()
    {
        TfrmMain::Options o;
        o.autoStart = false;
        return std::make_unique<TfrmMain>(*f.ctx, o);
    }
    bool openAs(const QString &user, const QString &password)
    {
        main->shell().setUnattendedLogin(user, password);
        return main->shell().openLibraryFile(f.libraryPath());
    }
    bool enabled(const char *name) { return main->action(name)->isEnabled(); }
    int count(const QString &sql, Binds binds = {}) { return Query::scalar(f.db, sql, binds).toInt(); }
    int idOf(const QString &title)
    {
        return count("SELECT id FROM usys_system WHERE AppTitle = :HostT", {{":HostT", title}});
    }

    DemoFixture f;
    std::unique_ptr<TfrmMain> main;
};

// The action named name in the menus of bar, however deep, or nullptr.
inline QAction *findInMenus(const QList<QAction *> &actions, const QString &name)
{
    for (QAction *a : actions) {
        if (a->objectName() == name)
            return a;
        if (a->menu()) {
            if (QAction *below = findInMenus(a->menu()->actions(), name))
                return below;
        }
    }
    return nullptr;
}

inline QAction *findInMenus(QMenuBar *bar, const QString &name)
{
    return bar ? findInMenus(bar->actions(), name) : nullptr;
}

} // namespace vek::test
