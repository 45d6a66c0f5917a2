#pragma once

// The real main window with the grid of 学生档案 open, and a way to run a tool window
// its action opens modally.

#include "app/ui/MainWindowFixture.h"
#include "app/ui/ResourceOpener.h"
#include "grid/ui/TfrmDBGrid.h"

#include <functional>

namespace vek::test {

class StudentsWindowTest : public MainWindowTest {
protected:
    // Logs in as user (password as the name) and opens the grid; nullptr when it could not.
    TfrmDBGrid *openStudents(const QString &user = QStringLiteral("admin"))
    {
        main->show();
        if (!openAs(user, user))
            return nullptr;
        grid = qobject_cast<TfrmDBGrid *>(main->shell().opener().openShown(QStringLiteral("学生档案")));
        if (grid)
            grid->session().waitLoaded();
        return grid;
    }
    // Triggers action and runs use on the window it shows (then closes it, if still
    // open); true when a window of that class was shown.
    template <class W>
    bool withWindow(const char *action, const std::function<void(W &)> &use)
    {
        bool shown = false;
        onModal([&](QDialog *dlg) {
            auto *w = qobject_cast<W *>(dlg);
            shown = w != nullptr;
            if (w)
                use(*w);
            if (dlg->isVisible())
                dlg->reject();
        });
        main->action(action)->trigger();
        if (grid)
            grid->session().waitLoaded();
        return shown;
    }

    TfrmDBGrid *grid = nullptr;
};

} // namespace vek::test
