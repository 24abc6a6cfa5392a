/*
 * Refuses an amount of 10,000,000 or more, of either sign, with a translated sentence naming both
 * amount and ceiling.
 */
#include "providers/till_amount.h"

#include "core/localization/app_language.h"
#include "core/values/money_text.h"

std::optional<QString> TillAmount::refusal(Money amount) {
    if (isTaken(amount)) {
        return std::nullopt;
    }
    return Lang::translate(QStringLiteral("%1 is not taken: the till takes amounts below %2"))
        .arg(MoneyText::shown(amount), MoneyText::shown(ceiling));
}
