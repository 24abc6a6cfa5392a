#pragma once

// The service kinds the till's service sale dialog can be opened preset to, in order; the first four
// are the finance modes, refused by the till while the finance module is off.
enum class ServiceMode {
    easyLoad,
    packageLoad,
    digitalCashIn,
    digitalCashOut,
    bag,
    delivery,
    installation,
    repair
};
