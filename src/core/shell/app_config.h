#pragma once

#include <QString>
#include <QStringList>

// The installation's own values, read once from "vazurir.ini" in the program's configuration
// folder (created with the defaults on first start). For development the environment variable
// VAZURIR_SERVER overrides the account server's address.
//
//   [server]
//   url=https://api.vazurir.com
//   [accounts]
//   initial_password=...        opt-in, no default: given to the admin and staff accounts pulled from
//                               the server until they sign in there (never to the owner's); the
//                               value earlier builds wrote into every file counts as unset
//   protected_admin_email=...   the default administrator account that can never be deleted
//   [update]
//   trusted_hosts=a, b, c       the only hosts an update is downloaded from (https)
//   public_key=...              base64 Ed25519 key that signs the installers; empty: never install
class AppConfig {
public:
    static AppConfig& instance();

    // Reads the configuration file (writing the defaults when it is missing) and the environment. An
    // existing file is never rewritten; a setting it leaves out takes its default. Raises AppError
    // when the file cannot be read or holds a line it should not (the message names the file and the
    // line), and when the server address is not acceptable.
    void load();
    static QString configFilePath();

    // The server's origin, for example "https://api.vazurir.com" or "http://127.0.0.1:8080".
    const QString& serverUrl() const { return _serverUrl; }
    // Sets the origin after checking it: https anywhere, plain http only for a loopback host.
    // Raises AppError with a message that says why an address is refused.
    void setServerUrl(const QString& url);

    // Empty unless the file sets one: a pulled account then has no password on this computer until
    // its first sign-in there, which goes to the server. The value that earlier builds wrote into
    // every new file (formerInitialPassword) is not the shop's choice, and counts as unset.
    const QString& initialPasswordForPulledAccounts() const { return _initialPassword; }
    void setInitialPasswordForPulledAccounts(const QString& password);
    // The initial password that earlier builds wrote into every new configuration file and gave every
    // pulled account.
    static constexpr const char* formerInitialPassword = "123456";

    const QString& protectedAdminEmail() const { return _protectedAdminEmail; }
    void setProtectedAdminEmail(const QString& email) { _protectedAdminEmail = email; }

    // Host names, lower case.
    const QStringList& trustedUpdateHosts() const { return _trustedUpdateHosts; }
    void setTrustedUpdateHosts(const QStringList& hosts) { _trustedUpdateHosts = hosts; }
    const QString& updatePublicKey() const { return _updatePublicKey; }
    void setUpdatePublicKey(const QString& key) { _updatePublicKey = key; }

    static QString checkedServerUrl(const QString& url);

    static constexpr const char* defaultServerUrl = "https://api.vazurir.com";
    static constexpr const char* defaultProtectedAdminEmail = "admin@vazurir.com";
    // The account server's host, the maker's domain and its releases host.
    static constexpr const char* defaultTrustedUpdateHosts =
        "api.vazurir.com,vazurir.com,releases.vazurir.com";
    static constexpr const char* defaultUpdatePublicKey = VAZURIR_UPDATE_PUBLIC_KEY;

    // The program's maker and how shops reach its support, as the till's credit strip and the receipts
    // show them.
    static constexpr const char* makerName = "Zazodor";
    static constexpr const char* makerEmail = "support@zazodor.example";
    static constexpr const char* makerPhones[] = {"+92 300 0000000", "+92 321 0000000"};
    // The two numbers as one line: "first | second".
    static QString makerPhoneLine();

private:
    AppConfig();

    QString _serverUrl;
    QString _initialPassword;
    QString _protectedAdminEmail;
    QStringList _trustedUpdateHosts;
    QString _updatePublicKey;
};
