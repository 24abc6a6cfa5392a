#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// The bearer token of the signed-in account. It lives in the secure store under "auth_token",
// together with the account it was issued to, and is cached for the rest of the process once read;
// a token read from the store that has less than ten seconds of validity left is thrown away.
//
// A token is answered only to a session of the account it belongs to: the signed-in user tells the
// store whose session is open (setSessionAccount). A stored token whose account is not recorded
// beside it (one kept by an earlier build) belongs to nobody that can be told and is removed unread.
class TokenStore {
public:
    // The token of the open session's account, or nothing when signed out, expired or held for
    // another account. Never raises. A token stored, or forgotten, while the secure store is being
    // read wins over what that read finds.
    static QCoro::Task<std::optional<QString>> getToken();
    // Caches the token and writes it to the secure store as the open session's account's. A store
    // that turns it down (StoreRefused: a locked keychain) leaves it cached for this run only: the
    // user is told once per run (TokenEvents::keptInMemory), and a removal owed stays owed. So is a
    // token kept in memory because the keychain has no keyring (TokenEvents::keptWithoutKeyring) or
    // did not answer (TokenEvents::keptWithoutAnswer). Raises what else the secure store raises.
    // Writes and removals reach the secure store one at a time, in the order they were asked for: a
    // clear asked while a token is being written removes it once the write is back, and the write
    // pays no removal owed by a clear asked after it. A token the secure store kept in memory only
    // pays no removal owed either: the signed-out token may still be there.
    static QCoro::Task<void> setToken(QString token);
    // Forgets the token everywhere. Never raises. Until the secure store confirms that the token is
    // gone, its removal stays owed, in the preferences, so across restarts as well: nothing is read
    // back from the store meanwhile, and the removal is tried again by retryOwedRemoval (at a start
    // and a sign-in) and by the next clear, until it succeeds or a new token is stored. A removal
    // the store could not confirm is told through TokenEvents (removalFailed), and the preferences
    // remember that it was told, unless a token was stored or forgotten since the clear was asked
    // (that change settles what is owed); where no keychain answered during the run
    // (StoreNotReached) this run's token only lived in memory: nothing is told, and the removal is
    // done unless an earlier run left it owed; where the keychain did not answer and was not asked
    // (StoreUnanswered), nothing is told and the removal stays owed. A session whose token the store turned
    // down has nothing of its own there either: its removal is not told, and it stays owed (the store may
    // still hold what it held before that session). Once an owed removal is done, whoever was told
    // of its failure is told (TokenEvents::removalDone).
    static QCoro::Task<void> clear();
    // Tries a removal left owed once more (a start, a sign-in); never at a read of the token, so that
    // a locked keychain does not ask for its unlock at each one. Never raises; a failure is logged
    // (it was told when the removal first failed), and the removal stays owed.
    static QCoro::Task<void> retryOwedRemoval();

    // The account whose session is open (a text the signed-in user forms from its e-mail, or its
    // username), or nothing when nobody is signed in. A token stored before any session was open in
    // this process (a test, a tool) is taken by the first session that opens.
    static void setSessionAccount(std::optional<QString> account);

    // Whether a JSON Web Token's "exp" lies less than ten seconds ahead. A token that cannot be read
    // counts as valid.
    static bool isExpired(const QString& token);

    // Forgets what the process holds: the cached token, the open session's account, the one-time
    // removal of the old preferences and what was told in the run (a new process, to a test). What the preferences and the secure
    // store hold stays, as it would across a restart.
    static void resetForTesting();

    static constexpr const char* tokenKey = "auth_token";
    static constexpr const char* legacyPasswordKey = "saved_password";
    // The preference that says a signed-out token may still be in the secure store.
    static constexpr const char* removalOwedKey = "auth_token_removal_owed";
    // The preference that says the user was told that an owed removal failed.
    static constexpr const char* removalFailureToldKey = "auth_token_removal_failure_told";
};
