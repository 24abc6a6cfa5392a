#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// A quick test whether the machine has a network connection; the server's reachability is not
// tested. State holders ask it before each call to the account server.
class NetworkHelper {
public:
    static bool isConnected();
    // Connected, and a user is signed in with a token to send: what every push asks first.
    static QCoro::Task<bool> canSync();
    // That token when connected and signed in; nothing otherwise.
    static QCoro::Task<std::optional<QString>> syncToken();
};
