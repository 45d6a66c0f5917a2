#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace vek::test {

// Runs f on the modal dialog once it is shown; a dialog nobody handled is rejected,
// so that no test can block on it.
inline void onModal(std::function<void(QDialog *)> f)
{
    QTimer::singleShot(0, [f] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dlg)
            f(dlg);
    });
    QTimer::singleShot(3000, [] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dlg->reject();
    });
}

} // namespace vek::test
