/*
 * Asks for the old password and the new one twice and passes all three to a PasswordChange object,
 * which checks them and makes the change; the dialog only reacts to its result. The window flags
 * keep a title bar with only the title hint, leaving out the other title-bar buttons. While the
 * change is busy a wait cursor is shown through a hook.
 */
#include "TfrmPassword.h"

#include "platform/ui/DialogButtons.h"

#include <QFormLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

QLineEdit *maskedField(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// Blocks until the dialog closes; the outcome is not passed back to the caller.
void TfrmPassword::run(AppContext &ctx, const QString &userName, QWidget *parent)
{
    TfrmPassword dlg(ctx, userName, parent);
    dlg.exec();
}

TfrmPassword::TfrmPassword(AppContext &ctx, const QString &userName, QWidget *parent)
    : QDialog(parent), m_change(ctx, userName)
{
    setObjectName(QStringLiteral("TfrmPassword"));
    setWindowTitle(QStringLiteral("更改密码"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_userLabel = new QLabel(userName, this);
    m_userLabel->setObjectName(QStringLiteral("userNameLabel"));
    m_old = maskedField("oldPassword", this);
    m_new = maskedField("newPassword", this);
    m_confirm = maskedField("confirmPassword", this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名:"), m_userLabel);
    form->addRow(QStringLiteral("旧密码:"), m_old);
    form->addRow(QStringLiteral("新密码:"), m_new);
    form->addRow(QStringLiteral("确认新密码:"), m_confirm);

    const DialogButtons buttons = OkCancelButtons(QStringLiteral("确定"));
    QPushButton *ok = buttons.ok;
    QPushButton *cancel = buttons.cancel;
    ok->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.box);

    // Override cursors stack, so each true pushes a wait cursor and each false pops one; they must
    // come in pairs for the normal cursor to return.
    m_change.setBusyHook([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connect(ok, &QPushButton::clicked, this, &TfrmPassword::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_old->setFocus();
}

void TfrmPassword::confirm()
{
    // Changed closes the dialog; Mismatch clears both new fields and puts focus in the first;
    // WrongOldPassword moves focus to the old field; Failed leaves everything as typed.
    switch (m_change.submit(m_old->text(), m_new->text(), m_confirm->text())) {
    case PasswordChange::Result::Changed:
        accept();
        break;
    case PasswordChange::Result::Mismatch:
        m_new->clear();
        m_confirm->clear();
        m_new->setFocus();
        break;
    case PasswordChange::Result::WrongOldPassword:
        m_old->setFocus();
        break;
    case PasswordChange::Result::Failed:
        break;
    }
}

} // namespace vek
