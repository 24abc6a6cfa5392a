/*
 * Loads the installation's settings from an ini file and the environment into one shared
 * AppConfig, which holds the built-in defaults from its construction on. Where there is no file,
 * load writes one with defaults; an existing file must first pass checkConfigFile. The initial
 * password and the server address go through their public setters, the address last, and
 * checkedServerUrl refuses a bad address before it is stored. Faults in an existing file or in the
 * address are raised as AppError, while defaults that cannot be written are only logged.
 */
#include "core/shell/app_config.h"

#include "core/security/private_files.h"
#include "core/shell/app_error.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

namespace {
const QString serverKey = QStringLiteral("server/url");
const QString initialPasswordKey = QStringLiteral("accounts/initial_password");
const QString protectedAdminKey = QStringLiteral("accounts/protected_admin_email");

const QString trustedHostsKey = QStringLiteral("update/trusted_hosts");
const QString updateKeyKey = QStringLiteral("update/public_key");
// Must stay below the keys it is built from, as statics of one file are initialised in the order
// they are declared. A setting missing from this list makes checkConfigFile refuse a file that
// uses it.
const QStringList knownKeys{serverKey, initialPasswordKey, protectedAdminKey, trustedHostsKey, updateKeyKey};

QStringList hostsOf(const QVariant& value) {
    // QSettings reads "a, b, c" as a list and "a" as text.
    QStringList hosts;
    const QStringList parts = value.typeId() == QMetaType::QStringList
                                  ? value.toStringList()
                                  : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString host = part.trimmed().toLower();
        if (!host.isEmpty()) {
            hosts.append(host);
        }
    }
    return hosts;
}

AppError unusableFile(const QString& path, const QString& why) {
    return AppError(
        QStringLiteral("The configuration file %1 cannot be used, and was left as it is: %2. Correct "
                       "it, or delete it to start again from the defaults.")
            .arg(path, why));
}

// Checks the file line by line, for the mistakes the settings reader would pass over in silence: a
// line that is neither a section, a setting nor a comment, a setting this program does not know, a
// quote left open, bytes that are not text. Raises with the first line at fault; the line itself is
// not repeated, as it may hold a password.
void checkConfigFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        throw unusableFile(path, QStringLiteral("it is not a file"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw unusableFile(path, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw unusableFile(path, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QString section;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString where = QStringLiteral("line %1").arg(index + 1);
        // A fresh decoder for each line keeps one line's state out of the next, so the line named
        // is the one at fault. Decoding happens on conversion to QString, which therefore has to
        // come before hasError is asked.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = QString(utf8(lines.at(index))).trimmed();
        if (utf8.hasError()) {
            throw unusableFile(path, where + QStringLiteral(" is not UTF-8 text"));
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // Cut out before the brackets are checked: "[update]" has 8 characters, so mid(1, 6)
            // gives "update", while "[]" gives an empty name and is refused below.
            section = line.mid(1, line.size() - 2).trimmed();
            if (!line.endsWith(QLatin1Char(']')) || section.isEmpty()) {
                throw unusableFile(path, where + QStringLiteral(" should name a section as [name]"));
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Without an equals sign, indexOf gives -1 and left(-1) the whole line, so the name alone
        // would look valid; that is why the sign is tested as well.
        const QString name = line.left(equals).trimmed();
        if (equals < 0 || name.isEmpty()) {
            throw unusableFile(path, where + QStringLiteral(" should read name=value"));
        }
        // Forms the key as QSettings does: "url" under [server] becomes "server/url". A name above
        // the first section stays bare and matches no known key. The comparison is case-sensitive.
        const QString key = section.isEmpty() ? name : section + QLatin1Char('/') + name;
        if (!knownKeys.contains(key)) {
            throw unusableFile(path, where + QStringLiteral(" holds the unknown setting \"%1\" (known: %2)")
                                                 .arg(key, knownKeys.join(QStringLiteral(", "))));
        }
        // Split at the first equals sign, so a base64 value that ends in "=" stays whole. The size
        // test below catches a lone quote, which both starts and ends with one.
        const QString value = line.mid(equals + 1).trimmed();
        if (value.startsWith(QLatin1Char('"')) && (value.size() < 2 || !value.endsWith(QLatin1Char('"')))) {
            throw unusableFile(path, where + QStringLiteral(" opens a quote that it does not close"));
        }
    }
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

// The default hosts are split here without the trimming and lower-casing of hostsOf, so that
// constant has to be written in lower case and without spaces.
AppConfig::AppConfig()
    : _serverUrl(QString::fromLatin1(defaultServerUrl))
    , _protectedAdminEmail(QString::fromLatin1(defaultProtectedAdminEmail))
    , _trustedUpdateHosts(QString::fromLatin1(defaultTrustedUpdateHosts).split(QLatin1Char(',')))
    , _updatePublicKey(QString::fromLatin1(defaultUpdatePublicKey)) {}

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
    if (QFileInfo::exists(path)) {
        // Runs before QSettings opens the file and before a member changes, so a file at fault
        // leaves the values as they were.
        checkConfigFile(path);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSettings defaults(path, QSettings::IniFormat);
        defaults.setValue(serverKey, QString::fromLatin1(defaultServerUrl));
        defaults.setValue(protectedAdminKey, QString::fromLatin1(defaultProtectedAdminEmail));
        defaults.setValue(trustedHostsKey, QString::fromLatin1(defaultTrustedUpdateHosts));
        defaults.setValue(updateKeyKey, QString::fromLatin1(defaultUpdatePublicKey));
        // Writes now rather than at destruction, so that status tells of a failure and the file is
        // there for keepFilePrivate and for the second reader below.
        defaults.sync();
        if (defaults.status() != QSettings::NoError) {
            qWarning().noquote() << "Cannot write the default configuration to " + path;
        }
        PrivateFiles::keepFilePrivate(path);
    }
    // An existing file is only read, never rewritten: a setting it leaves out takes its default.
    const QSettings file(path, QSettings::IniFormat);
    // If the defaults could not be written there is no file to blame: loading goes on, and the
    // values fall back to the defaults.
    if (file.status() != QSettings::NoError && QFileInfo::exists(path)) {
        throw unusableFile(path, QStringLiteral("it cannot be read as settings"));
    }
    // No built-in password: only a file that sets one gives it, and the one earlier builds wrote into
    // every file is no setting of the shop's.
    setInitialPasswordForPulledAccounts(file.value(initialPasswordKey, QString()).toString());
    // The fallback serves a key that is absent, not one left blank: "public_key=" gives an empty
    // key, not the default one.
    _protectedAdminEmail =
        file.value(protectedAdminKey, QString::fromLatin1(defaultProtectedAdminEmail)).toString();
    _trustedUpdateHosts =
        hostsOf(file.value(trustedHostsKey, QString::fromLatin1(defaultTrustedUpdateHosts)));
    _updatePublicKey =
        file.value(updateKeyKey, QString::fromLatin1(defaultUpdatePublicKey)).toString().trimmed();

    const QString fromEnvironment = qEnvironmentVariable("VAZURIR_SERVER");
    // The address from the environment passes the same check as the file's. If it is refused, the
    // former address stays, but the settings read above are already in place.
    setServerUrl(fromEnvironment.isEmpty()
                     ? file.value(serverKey, QString::fromLatin1(defaultServerUrl)).toString()
                     : fromEnvironment);
}

void AppConfig::setInitialPasswordForPulledAccounts(const QString& password) {
    if (password == QLatin1String(formerInitialPassword)) {
        qInfo().noquote() << "The initial password for pulled accounts is the one earlier builds wrote: "
                             "ignored, pulled accounts sign in on the server first";
        // Cleared, not just skipped, so that a password set earlier does not stay in force.
        _initialPassword.clear();
        return;
    }
    _initialPassword = password;
}

void AppConfig::setServerUrl(const QString& url) {
    _serverUrl = checkedServerUrl(url);
}

QString AppConfig::checkedServerUrl(const QString& url) {
    // An address without a scheme, such as "api.example", parses as a path with an empty host and
    // is refused here.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        throw AppError(QStringLiteral("The account server address \"%1\" is not a valid address.").arg(url));
    }
    const QString scheme = parsed.scheme().toLower();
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

QString AppConfig::makerPhoneLine() {
    return QString::fromLatin1(makerPhones[0]) + QStringLiteral(" | ") + QString::fromLatin1(makerPhones[1]);
}
