/*
 * Shared pieces for the resource tree UI tests. Free helpers send synthetic mouse and key events
 * and flatten a tree's top level or a menu into string lists for comparison. TreeViewTest adds
 * five catalog rows to the TreeTest library, then builds and shows a ResourceTreeView over them.
 * It also records what the view logs and every openRequested. SetUp's order matters: the rows
 * exist before the first rebuild, the log writer and the signal connection are in place before it,
 * and the tree is put in front last.
 */
#pragma once

// The resource tree's windows on a small library, shown offscreen.

#include "catalog/TreeFixture.h"
#include "catalog/ui/OutlookBar.h"
#include "catalog/ui/ResourceTreeView.h"
#include "catalog/ui/ResourceTreeWidget.h"
#include "catalog/ui/TfrmOrder.h"
#include "catalog/ui/TfrmToolAdd.h"
#include "support/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace vek::test {

// One openRequested emission, with its arguments kept in order.
struct Opened {
    int id;
    QString title;
    int picture;
};

inline void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos)
{
    // Press and double-click events carry LeftButton in the held-buttons state, while a release
    // carries NoButton because nothing is held after it.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The delegate commits an edit after the Return key has been handled.
inline void pressReturn(QWidget *editor)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // processEvents runs the queued commit. Deferred deletes are not run by processEvents, so they
    // are flushed next; this destroys the old editor, and a later findChild<QLineEdit *> finds
    // only a new one.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void click(QAbstractButton *b)
{
    // An ASSERT in a void helper only returns from the helper; a disabled button fails with its
    // object name and is not clicked.
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

inline QStringList topLevelTexts(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

inline QStringList actionTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

class TreeViewTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        // A skipped engine leaves before the library is touched.
        if (IsSkipped())
            return;
        // Values are parent id, own id and title first: 教务 (1) and 其他 (5) are top level, while 成绩
        // (2) and 学生档案 (3) sit under 教务.
        dir = addRow(db(), {"0", "1", "教务", {}, {}, {}, {}, false, 1});
        grid = addRow(db(), {"1", "2", "成绩", "1", "成绩表", {}, {}, false, 1});
        form = addRow(db(), {"1", "3", "学生档案", "0", "学生", {}, {}, false, 2});
        addRow(db(), {"0", "4", "课表", "3", {}, {}, {}, false, 2});
        other = addRow(db(), {"0", "5", "其他", {}, {}, {}, {}, false, 3});
        addDict("学生档案", {}, "男,女", false);
        view = std::make_unique<ResourceTreeView>(*ctx);
        // Log lines are kind:title, for example 删除:成绩.
        view->setLogWriter([this](const QString &kind, const QString &title) { logged << kind + ":" + title; });
        QObject::connect(view.get(), &ResourceTreeView::openRequested,
                         [this](int id, const QString &t, int p) { opened.append({id, t, p}); });
        view->resize(300, 500);
        view->show();
        view->rebuild();
        view->chooseStyle(-1, 0); // the tree view in front
    }
    void TearDown() override
    {
        view.reset();
        TreeTest::TearDown();
    }
    ResourceTreeWidget *tree() { return view->tree(); }
    QTreeWidgetItem *item(int id) { return tree()->itemById(id); }
    QAction *action(const char *name) { return view->treeMenu()->findChild<QAction *>(name); }
    void select(int id)
    {
        // Expanding first gives the selected item a visible rect for centre() and for drops.
        tree()->expandAll();
        tree()->setCurrentItem(item(id));
    }
    QPoint centre(QTreeWidgetItem *i) { return tree()->visualItemRect(i).center(); }

    std::unique_ptr<ResourceTreeView> view;
    // Ids returned by addRow, zero until SetUp runs.
    int dir = 0, grid = 0, form = 0, other = 0;
    QStringList logged;
    QList<Opened> opened;
};

} // namespace vek::test
