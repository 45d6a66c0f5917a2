#pragma once

#include "security/UserManagement.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vek {

struct AppContext;

// "新添用户": adds an account, or changes one (the same caption in both modes). The
// rules live in UserManagement; in change mode the password field starts blank and a
// blank field keeps the stored password.
class TfrmAddModiUser : public QDialog {
    Q_OBJECT
public:
    // edited: the account to change, or nothing to add one.
    TfrmAddModiUser(AppContext &ctx, const std::optional<ManagedUser> &edited, QWidget *parent = nullptr);

    // The id of the account saved, once confirmed.
    int savedId() const { return m_savedId; }
    QString savedName() const { return m_savedName; }

private:
    void confirm();

    AppContext &m_ctx;
    std::optional<ManagedUser> m_edited;
    QLineEdit *m_name = nullptr;
    QComboBox *m_level = nullptr;
    QComboBox *m_group = nullptr;
    QLineEdit *m_password = nullptr;
    int m_savedId = 0;
    QString m_savedName;
};

// The editor modally; true when an account was saved.
bool ShowUserEditor(AppContext &ctx, const std::optional<ManagedUser> &edited, QWidget *parent = nullptr,
                    int *savedId = nullptr);

} // namespace vek
