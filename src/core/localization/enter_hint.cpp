/*
 * Builds a field's hint from its English label, preferring the table's text for the whole hint
 * over one put together from parts.
 */
#include "core/localization/enter_hint.h"

#include "core/localization/app_language.h"

QString EnterHint::of(const QString& englishLabel) {
    const QString whole = QStringLiteral("Enter ") + englishLabel.toLower();
    if (Lang::current() != AppLanguage::ur || Lang::urduTable().contains(whole)) {
        return Lang::translate(whole);
    }
    // A required field's mark stays at the end of the sentence.
    const QString mark = QStringLiteral(" *");
    // The mark is cut off before the lookup: "Name *" is looked up as "Name".
    const bool required = englishLabel.endsWith(mark);
    const QString label = required ? englishLabel.chopped(mark.size()) : englishLabel;
    return Lang::translate(QStringLiteral("Enter %1")).arg(Lang::translate(label)) +
           (required ? mark : QString());
}
