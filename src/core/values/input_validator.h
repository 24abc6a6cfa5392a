#pragma once

#include <QString>
#include <optional>

// The checks of a sign-in identifier: an e-mail address or a username. Stateless; every text is
// tested as given (untrimmed), so a blank at either end fails both forms.
class InputValidator {
public:
    // The whole text is an address such as "ali.khan@shop.pk": letters, digits, "_", "-" and "."
    // before the "@", dotted parts of letters, digits, "_" and "-" after it, the last one 2 to 4
    // characters long. Letter case does not matter; only ASCII letters and digits count.
    static bool isEmail(const QString& text);
    // 3 to 30 characters, each an ASCII letter, a digit or "_".
    static bool isValidUsername(const QString& text);
    // "This field is required" for an empty text, "Invalid username (3-30 chars, no spaces)" for a
    // text that is neither an e-mail nor a valid username; nothing for a good identifier.
    static std::optional<QString> validateIdentifier(const QString& text);
};
