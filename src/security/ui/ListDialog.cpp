/*
 * Builds the shared frame of the user and group lists: a table filling the left side beside a
 * column of buttons that subclasses fill in order through addButton and addButtonGap. It also
 * gives subclasses one way to report failed changes through the context's prompter.
 */
#include "ListDialog.h"

#include "platform/AppContext.h"
#include "platform/Prompter.h"
#include "platform/ui/RowList.h"
#include "security/Permissions.h"
#include "security/UserManagement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vek {

ListDialog::ListDialog(AppContext &ctx, const QString &title, const QStringList &columns, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(title);
    m_grid = new QTableWidget(0, int(columns.size()), this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(columns);
    SetUpRowList(m_grid);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_buttons = new QVBoxLayout;
    auto *layout = new QHBoxLayout(this);
    // Only the grid gets stretch factor 1, so widening the dialog widens the list and leaves the
    // button column at its own width.
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_buttons);
}

QPushButton *ListDialog::addButton(const char *name, const char *text, const char *hint)
{
    auto *b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(hint));
    m_buttons->addWidget(b);
    return b;
}

void ListDialog::addButtonGap()
{
    m_buttons->addStretch(1);
}

void ListDialog::tell(const VekError &e)
{
    // UserRefused and PermissionDenied are refusals the user can act on, so they get the list
    // caption and a warning icon; every other VekError goes to the plain error prompt.
    if (dynamic_cast<const UserRefused *>(&e) || dynamic_cast<const PermissionDenied *>(&e))
        m_ctx.prompter.message(caption(), e.message(), Prompter::Icon::Warning);
    else
        m_ctx.prompter.error(e.message());
}

} // namespace vek
