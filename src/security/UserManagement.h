#pragma once

#include "platform/AppContext.h"
#include "platform/VekError.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

class TDModule;

// One account as the user list shows it.
struct ManagedUser {
    int id = 0;
    QString name;      // uid, trimmed
    QString levelText; // descrip: what the level was called when it was saved
    int level = 1;     // CurrentUser::levelFromStored
    QString group;     // ugroup, trimmed
};

// What the user editor saves. An empty password on a change keeps the stored one.
struct UserForm {
    QString name;
    int level = 1; // index into UserManagement::levelNames()
    QString group;
    QString password;
};

// An account change the rules refuse; message() is the text to show.
class UserRefused : public VekError {
public:
    enum class Reason { EmptyName, NameExists, TooLong, CurrentUser, LastSystemUser, Unknown };
    UserRefused(Reason reason, const QString &text) : VekError(text), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// The accounts of usys_Users as system users maintain them. Names compare without
// regard to case or surrounding blanks. At least one system user always remains. A
// user's name is also the key of its rights rows and of the resources it owns: a rename
// carries over to them and a delete removes the rights and frees the resources, each in
// the same transaction as the account itself.
class UserManagement {
public:
    // Columns the names are stored in.
    static constexpr int kNameWidth = 16;
    static constexpr int kGroupWidth = 20;

    UserManagement(TDModule &db, const CurrentUser &actor) : m_db(db), m_actor(actor) {}

    // The levels the editor offers, by index: "系统用户", "普通用户", then "共享用户",
    // which is offered only for an account that has it already.
    static const QStringList &levelNames();

    // Every account in the order it was made. Throws DbError.
    QList<ManagedUser> users() const;

    // Whether user is the one logged in (its row may not be deleted).
    bool isActor(const ManagedUser &user) const;
    static bool isActor(const QString &name, const CurrentUser &actor);
    // Rights bind every user but a system user; only those have rights to set.
    static bool takesRights(const ManagedUser &user) { return user.level != 0; }

    // Throw PermissionDenied unless the actor is a system user, UserRefused for the
    // rules, DbError on failure (nothing is changed then).
    int add(const UserForm &form);
    void modify(int id, const UserForm &form);
    void remove(int id);

private:
    void requireSystemUser() const;
    QString checkForm(const UserForm &form, int exceptId) const;
    ManagedUser user(int id) const;
    int otherSystemUsers(int exceptId) const;
    void carryName(const QString &from, const QString &to);
    void dropName(const QString &name);

    TDModule &m_db;
    CurrentUser m_actor;
};

} // namespace vek
