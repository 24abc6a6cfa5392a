#pragma once

#include "models/user.h"
#include "models/user_permission.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// The signed-in user: sign-in on this computer first and then on the account server, the binding of
// the computer to one shop owner, the owner's registration, sign-out and the PIN-only resume, and
// the permission test every screen asks before it acts. Never raises: sign-in and registration
// answer false and leave the text for the screen in errorMessage().
class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(QObject* parent = nullptr);

    // Opens the stores and resumes the stored session when the token and the remembered user are valid.
    QCoro::Task<void> init();
    // Whether the users table holds an owner or an admin (false when it cannot be read).
    bool ownerExists();

    // The identifier is an e-mail address or a username (trimmed by the screen); the password as typed.
    QCoro::Task<bool> loginUser(QString identifier, QString password, bool rememberMe);
    // Registers the shop owner on the account server and stores its row; the owner signs in afterwards.
    QCoro::Task<bool> ownerRegister(QString email, QString name, QString password, QString username);
    QCoro::Task<void> logout();
    // Signs out and forgets the user remembered for the PIN-only resume.
    QCoro::Task<void> logoutSwitchAccount();
    // Makes the remembered user current without a password, for the PIN lock.
    QCoro::Task<bool> restoreLocalSessionForPin();
    // Finds the signed-in user again after a cloud restore rebuilt the users table.
    QCoro::Task<void> rebindSessionAfterRestore();

    // The owner may do everything; any other user holds exactly the rights of its rows.
    // Actions: "view", "add", "edit", "delete".
    bool hasPermission(const QString& module, const QString& action) const;
    std::optional<UserPermission> getPermissionForModule(const QString& module) const;
    // Online and signed in: the gate before the user administration's server calls.
    QCoro::Task<bool> canSync();

    const std::optional<User>& currentUser() const { return _currentUser; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    const QList<UserPermission>& permissions() const { return _permissions; }

    static constexpr const char* currentUserKey = "current_user_id";
    static constexpr const char* pinUserKey = "pin_user_id";
    static constexpr const char* rememberMeKey = "remember_me";
    static constexpr const char* savedEmailKey = "saved_email";
    static constexpr const char* boundOwnerKey = "bound_owner_id";
    static constexpr const char* registeredKey = "is_registered";

signals:
    void changed();

private:
    QCoro::Task<void> autoLogin();
    void loadPermissionsForCurrentUser();
    QCoro::Task<void> silentServerSync(QString identifier, QString password);
    void bindTenantOrWipe(qint64 ownerId);
    // The server road of a sign-in and of the owner's registration, once the server has answered.
    QCoro::Task<bool> acceptServerLogin(QVariantMap answer, QString identifier, QString password);
    QCoro::Task<bool> acceptRegistration(QVariantMap answer, QString email, QString password, QString username);
    // Why an answer of another shop's account must not be taken: the wipe would lose unsent changes.
    std::optional<QString> refusalToRebind(const std::optional<qint64>& ownerId) const;

    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    std::optional<User> _currentUser;
    QList<UserPermission> _permissions;
};
