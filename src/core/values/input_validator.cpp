#include "core/values/input_validator.h"

#include <QRegularExpression>

namespace {
// Written with explicit ASCII classes ("\w" would take letters of other scripts under Unicode rules)
// and anchored at both ends of the whole text ("$" would let a final line break through).
const QRegularExpression& emailPattern() {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}")));
    return pattern;
}

const QRegularExpression& usernamePattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
    return pattern;
}
} // namespace

bool InputValidator::isEmail(const QString& text) {
    return emailPattern().match(text).hasMatch();
}

bool InputValidator::isValidUsername(const QString& text) {
    if (text.isEmpty() || text.contains(QLatin1Char(' ')) || text.size() < 3 || text.size() > 30) {
        return false;
    }
    return usernamePattern().match(text).hasMatch();
}

std::optional<QString> InputValidator::validateIdentifier(const QString& text) {
    if (text.isEmpty()) {
        return QStringLiteral("This field is required");
    }
    if (!isEmail(text) && !isValidUsername(text)) {
        return QStringLiteral("Invalid username (3-30 chars, no spaces)");
    }
    return std::nullopt;
}
