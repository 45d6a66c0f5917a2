#pragma once

#include "ListDialog.h"
#include "security/UserManagement.h"

#include <QList>

class QPushButton;
class QTableWidget;

namespace vek {

struct AppContext;

// "用户管理": the accounts of the library, for system users, with the user editor, the
// rights of a user and the group list behind its buttons.
class TfrmUserManger : public ListDialog {
    Q_OBJECT
public:
    explicit TfrmUserManger(AppContext &ctx, QWidget *parent = nullptr);

    // Reads the accounts again and goes to the one with id (the last one when 0 or gone).
    // False (after telling the user) when they cannot be read.
    bool reload(int id = 0);
    const QList<ManagedUser> &users() const { return m_users; }
    // The account of the current row, if any.
    std::optional<ManagedUser> current() const;

private:
    void rowChanged();
    void addUser();
    void deleteUser();
    void modifyUser();
    void userRights();
    void userGroups();

    QList<ManagedUser> m_users;
    QPushButton *m_delete = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_rights = nullptr;
};

// Shows the user list modally, for system users only (others are told and nothing opens).
void ShowUserManagement(AppContext &ctx, QWidget *parent = nullptr);

} // namespace vek
