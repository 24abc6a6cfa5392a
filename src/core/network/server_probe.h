#pragma once

#include <QCoroTask>

// Whether the account server answers at all: one small request that needs no sign-in (the latest
// release). Any HTTP answer counts, whatever its status; no answer within the request time limit does
// not. Never raises.
class ServerProbe {
public:
    static QCoro::Task<bool> answers();
};
