#pragma once

#include <QString>

// The names under which the freedesktop Secret Service answers on the session bus.
namespace SecretServiceNames {
inline QString service() {
    return QStringLiteral("org.freedesktop.secrets");
}
inline QString servicePath() {
    return QStringLiteral("/org/freedesktop/secrets");
}
inline QString serviceInterface() {
    return QStringLiteral("org.freedesktop.Secret.Service");
}
inline QString promptInterface() {
    return QStringLiteral("org.freedesktop.Secret.Prompt");
}
inline QString collectionInterface() {
    return QStringLiteral("org.freedesktop.Secret.Collection");
}
// The alias of the collection secrets go to unless one is named.
inline QString defaultAlias() {
    return QStringLiteral("default");
}
// That collection, the user's login keyring, by its alias.
inline QString defaultCollectionPath() {
    return QStringLiteral("/org/freedesktop/secrets/aliases/default");
}
} // namespace SecretServiceNames
