#pragma once

#include "ListDialog.h"

namespace vek {

struct AppContext;

// "用户组管理": the group names, edited in place. A row is written when its editor
// closes: a new name is added, a changed one renamed (its members follow).
class TfrmUserGroup : public ListDialog {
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
};

void ShowGroupManagement(AppContext &ctx, QWidget *parent = nullptr);

} // namespace vek
