/*
 * Edits the choice lists of one dictionary key as plain text, one tab per ChoiceLists page with a
 * memo holding its range. load reads the pages into m_pages and builds the tabs in the same order;
 * save pairs tab i with page i, writes them back through ChoiceLists and only then replaces
 * m_pages. MaintainChoiceLists finds the list key of a DictionaryKey, or builds lists from its
 * table, before opening the window.
 */
#include "TfrmCode1.h"

#include "dictionary/DictionaryWriter.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

TfrmCode1::TfrmCode1(AppContext &ctx, const QString &key, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_key(key)
{
    setObjectName(QStringLiteral("TfrmCode1"));
    setWindowTitle(key + QStringLiteral("-数据列表维护"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确认"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Closing is tied to save's result rather than to the button's AcceptRole, so a failed write
    // leaves the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    resize(300, 340);
}

bool TfrmCode1::load()
{
    try {
        m_pages = ChoiceLists(m_ctx.db).pages(m_key);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    for (const ChoiceLists::Page &p : std::as_const(m_pages)) {
        auto *page = new QWidget(m_tabs);
        auto *memo = new QPlainTextEdit(page);
        memo->setObjectName(QStringLiteral("memo"));
        memo->setPlainText(p.range);
        memo->setGeometry(48, 20, 156, 220);
        m_tabs->addTab(page, p.caption);
    }
    return true;
}

bool TfrmCode1::save()
{
    QList<ChoiceLists::Page> pages = m_pages;
    for (int i = 0; i < pages.size(); ++i)
        pages[i].range = m_tabs->widget(i)->findChild<QPlainTextEdit *>()->toPlainText();
    try {
        ChoiceLists(m_ctx.db).save(m_key, pages);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    // m_pages changes only after a successful write.
    m_pages = pages;
    return true;
}

bool ShowListWindow(AppContext &ctx, const QString &key, QWidget *parent)
{
    TfrmCode1 dlg(ctx, key, parent);
    return dlg.load() && dlg.exec() == QDialog::Accepted;
}

bool MaintainChoiceLists(AppContext &ctx, const DictionaryKey &key, QWidget *parent)
{
    QString listKey;
    try {
        listKey = ChoiceLists(ctx.db).keyOf(key);
        // An empty key means no lists were found; without a table there is nothing to build them
        // from, and the user may also decline.
        if (listKey.isEmpty()) {
            if (!key.hasTable()
                || !ctx.prompter.confirm(QStringLiteral("子表没有可维护的下拉列表，需要定义吗?")))
                return false;
            // Lists built from the table are filed under the table name, which becomes the key
            // shown.
            DictionaryWriter(ctx.db).FillDictionaryFromTable(key.table());
            listKey = key.table();
        }
    } catch (const DbError &e) {
        ctx.prompter.error(e.message());
        return false;
    }
    return ShowListWindow(ctx, listKey, parent);
}

} // namespace vek
