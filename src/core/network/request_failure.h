#pragma once

#include <QString>
#include <exception>

// Why a request to the account server failed, in one plain sentence for the shopkeeper: English, and
// a text of the translation table, so that a screen shows it in the language chosen. The detail (the
// system's own words, the status) is for the log.
class RequestFailure {
public:
    static QString sentenceOf(const std::exception& error);
};
