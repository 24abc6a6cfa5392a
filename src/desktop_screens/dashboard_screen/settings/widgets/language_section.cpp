/*
 * Offers a chip for each of the two languages and marks the one in use. A click only asks the
 * locale provider for the language; the marks are set from the provider's answer in refresh(),
 * which its change signal calls.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/language_section.h"

#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "providers/locale_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LanguageSection::LanguageSection(LocaleProvider& locale, QWidget* parent)
    : QWidget(parent)
    , _locale(&locale) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("languageSection"), "Language",
                                                    QStringLiteral("language"));
    auto* line = new QLabel(SettingsControls::text("Choose the app language (English / اردو)."));
    line->setProperty("role", "muted");
    content->addWidget(line);
    // Each chip names its language in that language, so these labels bypass the translation and
    // can be read whichever one is set.
    _english = new QPushButton(QStringLiteral("English"));
    _english->setObjectName(QStringLiteral("englishChip"));
    _urdu = new QPushButton(QStringLiteral("اردو"));
    _urdu->setObjectName(QStringLiteral("urduChip"));
    auto* chips = new QHBoxLayout;
    for (QPushButton* chip : {_english, _urdu}) {
        chip->setCheckable(true);
        chip->setProperty("variant", "tab");
        chip->setCursor(Qt::PointingHandCursor);
        chips->addWidget(chip);
    }
    chips->addStretch();
    content->addLayout(chips);
    DesignScale::bind(this, [chips](const DesignScale& scale) { chips->setSpacing(scale.w(10)); });

    // Qt toggles a checkable button before it emits clicked, so clicking "English" while English
    // is in use would leave both chips unmarked. The refresh() puts that right even if the
    // provider then has nothing to change.
    const auto choose = [this](AppLanguage language) {
        refresh(); // a chip shows the current language, not the click
        if (_locale) {
            // Kept last because a change of language makes the settings page build its cards
            // afresh, this one included.
            _locale->setLanguage(language);
        }
    };
    connect(_english, &QPushButton::clicked, this, [choose] { choose(AppLanguage::en); });
    connect(_urdu, &QPushButton::clicked, this, [choose] { choose(AppLanguage::ur); });
    connect(&locale, &LocaleProvider::changed, this, &LanguageSection::refresh);
    refresh();
}

void LanguageSection::refresh() {
    if (!_locale) {
        return;
    }
    _english->setChecked(_locale->language() == AppLanguage::en);
    _urdu->setChecked(_locale->language() == AppLanguage::ur);
}
