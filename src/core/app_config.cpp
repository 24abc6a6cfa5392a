/*
 * Holds the account server address, the initial password and the protected administrator e-mail
 * for the whole program. The constructor fills in built-in defaults, and load then replaces them
 * from an ini file, with an environment variable taking precedence for the address. Addresses set
 * through load or setServerUrl pass checkedServerUrl, which reduces them to their origin or throws
 * AppError.
 */
#include "core/app_config.h"

#include "core/app_error.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {
const QString serverKey = QStringLiteral("server/url");
const QString initialPasswordKey = QStringLiteral("accounts/initial_password");
const QString protectedAdminKey = QStringLiteral("accounts/protected_admin_email");

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

AppConfig::AppConfig()
    : _serverUrl(QString::fromLatin1(defaultServerUrl))
    , _initialPassword(QString::fromLatin1(defaultInitialPassword))
    , _protectedAdminEmail(QString::fromLatin1(defaultProtectedAdminEmail)) {}

AppConfig& AppConfig::instance() {
    static AppConfig config;
    return config;
}

QString AppConfig::configFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("vazurir.ini"));
}

void AppConfig::load() {
    const QString path = configFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    // Only missing keys receive defaults, so values edited by the user survive. A key that is
    // present but empty counts as present.
    if (!file.contains(serverKey)) {
        file.setValue(serverKey, QString::fromLatin1(defaultServerUrl));
    }
    if (!file.contains(initialPasswordKey)) {
        file.setValue(initialPasswordKey, QString::fromLatin1(defaultInitialPassword));
    }
    if (!file.contains(protectedAdminKey)) {
        file.setValue(protectedAdminKey, QString::fromLatin1(defaultProtectedAdminEmail));
    }
    file.sync();

    // These two are read before the address is checked, so they are already in place if
    // setServerUrl throws.
    _initialPassword = file.value(initialPasswordKey).toString();
    _protectedAdminEmail = file.value(protectedAdminKey).toString();

    const QString fromEnvironment = qEnvironmentVariable("VAZURIR_SERVER");
    // The environment value applies to this run only and is not written to the file.
    setServerUrl(fromEnvironment.isEmpty() ? file.value(serverKey).toString() : fromEnvironment);
}

void AppConfig::setServerUrl(const QString& url) {
    // The check runs before the assignment, so a refused address leaves the previous one in force.
    _serverUrl = checkedServerUrl(url);
}

QString AppConfig::checkedServerUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // An address typed without "//" parses with no host and is refused here, before its scheme is
    // looked at.
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        throw AppError(QStringLiteral("The account server address \"%1\" is not a valid address.").arg(url));
    }
    const QString scheme = parsed.scheme().toLower();
    // Tested ahead of the general scheme check, so that plain http to a remote host gets its own
    // explanation.
    if (scheme == QLatin1String("http") && !isLoopbackHost(parsed.host())) {
        throw AppError(QStringLiteral("The account server address \"%1\" must use https; plain http is "
                                      "allowed only for a server on this computer.")
                           .arg(url));
    }
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        throw AppError(QStringLiteral("The account server address \"%1\" must begin with https://.").arg(url));
    }
    // Keep only the origin: the paths are added by the API constants.
    return parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                           QUrl::RemoveUserInfo | QUrl::StripTrailingSlash)
        .toString();
}
