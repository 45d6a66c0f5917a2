#pragma once

#include <QDialog>

class QTableWidget;

namespace vek {

struct AppContext;

// "用户组管理": the group names, edited in place. A row is written when its editor
// closes: a new name is added, a changed one renamed (its members follow).
class TfrmUserGroup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserGroup(AppContext &ctx, QWidget *parent = nullptr);

    // Reads the groups again; false (after telling the user) when they cannot be read.
    bool reload(const QString &current = {});

private:
    void addGroup();
    void modifyGroup();
    void deleteGroup();
    void commitRow(int row);

    AppContext &m_ctx;
    QTableWidget *m_grid = nullptr;
};

void ShowGroupManagement(AppContext &ctx, QWidget *parent = nullptr);

} // namespace vek
