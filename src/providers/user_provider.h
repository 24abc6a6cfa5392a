#pragma once

#include "core/shell/permission_modules.h"
#include "models/user.h"
#include "models/user_permission.h"
#include "services/local_shop_binding.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// The signed-in user: sign-in on this computer first and then on the account server, the binding of
// the computer to one shop owner, the owner's registration, sign-out and the PIN-only resume, the
// user's own password, and the permission test every screen asks before it acts. Never raises:
// sign-in and registration answer false and leave the text for the screen in errorMessage(). The
// shop's other accounts are administered by UserAdministrationProvider.
class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(QObject* parent = nullptr);
    ~UserProvider() override;

    // Opens the stores and resumes the stored session when the token and the remembered user are valid.
    QCoro::Task<void> init();
    // Whether the users table holds an owner or an admin. Raises when the table cannot be read: "no
    // owner" would send the shop to the registration of a new one.
    bool ownerExists();

    // The identifier is an e-mail address or a username (trimmed by the screen); the password as typed.
    QCoro::Task<bool> loginUser(QString identifier, QString password, bool rememberMe);
    // Registers the shop owner on the account server and stores its row; the owner signs in afterwards.
    QCoro::Task<bool> ownerRegister(QString email, QString name, QString password, QString username);
    // Signs out: forgets the user, the permissions and the token, and ends the PIN-only resume (the
    // shop PIN locks a session, it does not open one).
    QCoro::Task<void> logout();
    // The sign-out of "Switch account" and of a forced sign-out; the same as logout.
    QCoro::Task<void> logoutSwitchAccount();
    // The forced sign-out of an account the server refused (locked): it is marked inactive here first,
    // so that neither the offline sign-in nor the PIN lets it back in before the server does.
    QCoro::Task<void> signOutRefusedAccount();
    // Makes the user of a session that was never signed out ("current_user_id") current again
    // without a password, for the PIN lock; never an inactive one.
    QCoro::Task<bool> restoreLocalSessionForPin();
    // Finds the signed-in user again after a cloud restore rebuilt the users table.
    QCoro::Task<void> rebindSessionAfterRestore();

    // Changes the signed-in user's own password ("current_user_id"); the current one must match the
    // stored one (its hash, or the plain text an earlier build kept). Online and signed in, the account
    // server changes it first and its fresh token is kept; only then does the local one change, so a
    // refusal there changes nothing. Offline only the local one changes (the row waits, unsynced).
    // Raises the loading flag meanwhile; false with the error text on any failure ("Exception: " and
    // the reason for a refusal). Neither password is ever logged.
    QCoro::Task<bool> changePassword(QString currentPassword, QString newPassword);

    // The owner may do everything; any other user holds exactly the rights of its rows.
    // Actions: "view", "add", "edit", "delete".
    bool hasPermission(const QString& module, const QString& action) const;
    std::optional<UserPermission> getPermissionForModule(const QString& module) const;
    // Online and signed in: the gate before the password change asks the server.
    QCoro::Task<bool> canSync();

    // The e-mail the sign-in form opens with: the saved one while remember-me is on, else empty.
    QString rememberedEmail() const;

    const std::optional<User>& currentUser() const { return _currentUser; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    const QList<UserPermission>& permissions() const { return _permissions; }

    static constexpr const char* currentUserKey = "current_user_id";
    // Written by the sign-out of earlier builds for a PIN-only resume; now only removed.
    static constexpr const char* pinUserKey = "pin_user_id";
    static constexpr const char* rememberMeKey = "remember_me";
    static constexpr const char* savedEmailKey = "saved_email";
    static constexpr const char* boundOwnerKey = LocalShopBinding::preferenceKey;
    static constexpr const char* registeredKey = "is_registered";

    // The failure of a sign-in by an account pulled onto this computer (no password here yet) while
    // the account server does not answer, in the language of the moment; the cause follows in
    // brackets, as the request gave it (isolated left to right).
    static constexpr const char* firstSignInNeedsServerMessage =
        "This account has not signed in on this computer yet: it must sign in once while the account "
        "server answers before it can sign in here offline.";

    // The refusal of every sign-in while the database holds a shop's rows that belong to no known
    // account.
    static constexpr const char* unboundDataMessage =
        "This computer holds a shop's data but no record of which account it belongs to, so nobody can "
        "sign in. Put back the preferences file (preferences.ini) that belongs with this data, or move "
        "the database file (vazurir.db) out of its folder to start afresh.";

signals:
    void changed();

private:
    QCoro::Task<void> autoLogin();
    // Makes the user current (or nobody) and tells the token store whose session is open.
    void becomeCurrent(std::optional<User> user);
    void loadPermissionsForCurrentUser();
    // The server's sign-in behind a local one: stores the fresh token, or signs the user out when the
    // server refuses the account itself (401 or 403).
    QCoro::Task<void> silentServerSync(QString identifier, QString password);
    // Signs out and has the shell show the login alone with the message.
    QCoro::Task<void> endRefusedSession(QString message);
    void bindTenantOrWipe(qint64 ownerId);
    // The two roads of a sign-in: the users table of this computer, else the account server.
    QCoro::Task<bool> signInHereOrOnServer(QString identifier, QString password);
    // The server road of a sign-in and of the owner's registration, once the server has answered.
    QCoro::Task<bool> acceptServerLogin(QVariantMap answer, QString identifier, QString password);
    QCoro::Task<bool> acceptRegistration(QVariantMap answer, QString email, QString password,
                                         QString username);
    // Why an answer of another shop's account must not be taken: the wipe would lose unsent changes.
    std::optional<QString> refusalToRebind(const std::optional<qint64>& ownerId) const;

    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    std::optional<User> _currentUser;
    QList<UserPermission> _permissions;
};
