#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace vek::test {

// Runs f on the modal dialog once it is shown; a dialog nobody handled is rejected,
// so that no test can block on it. The net lapses once onModal is called again, so it
// never closes a dialog of a later call or of a later test in the same program.
inline void onModal(std::function<void(QDialog *)> f)
{
    static int generation = 0;
    const int mine = ++generation;
    QTimer::singleShot(0, [f] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            f(dlg);
    });
    // Only while this call is the latest one: a later call takes over the net.
    QTimer::singleShot(3000, [mine] {
        if (mine != generation)
            return;
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dlg->reject();
    });
}

} // namespace vek::test
