/*
 * Moves the currency and tax settings between the card's controls and the provider's edit copy. A
 * user's edit becomes a TaxEdit with one member set and goes to updateTax(); the provider's
 * changed signal runs refresh(), which writes the edit copy back into the controls. save() gathers
 * all the values into one edit before it awaits saveTax(). The restore count taken at construction
 * goes along with the single edits and is checked before a save, which ties the card to the copy
 * it was filled from.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/tax_section.h"

#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/settings/widgets/switch_row.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/settings_choices.h"
#include "providers/settings_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

namespace {
using TaxChange = SettingsProvider::TaxEdit;
using TaxWord = std::optional<QString> TaxChange::*;

// A chosen word goes into the edit copy as it is shown. filledAt: the card's restoresTaken.
void copyChoice(QComboBox* box, SettingsProvider* settings, TaxWord member, int filledAt) {
    // activated is emitted for a user's choice, not when code sets the box, so refresh() does not
    // come back as an edit.
    QObject::connect(box, &QComboBox::activated, box, [box, settings, member, filledAt](int index) {
        TaxChange change;
        // The member pointer selects the text to fill, so one handler serves currency, position
        // and rounding.
        change.*member = box->itemText(index);
        settings->updateTax(change, true, filledAt);
    });
}
} // namespace

// The C locale makes the point the decimal sign whatever the system's language: " 12.5 " gives
// 12.5, while "abc" and an empty text give 0. Infinity and NaN can parse as numbers, so isfinite()
// turns them into 0 as well.
double TaxSection::percentOf(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString TaxSection::percentText(double percent) {
    QString text = QLocale::c().toString(percent, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

TaxSection::TaxSection(SettingsProvider& settings, std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent)
    , _settings(&settings)
    , _onSaved(std::move(onSaved))
    , _restoresTaken(settings.restoresTaken()) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("taxSection"),
                                                    "Tax & Currency Settings", QStringLiteral("payments"));

    QWidget* currency = SettingsControls::choices("Currency Symbol", QStringLiteral("currencyBox"),
                                                  SettingsChoices::currencies(), &_currency);
    QWidget* position = SettingsControls::choices("Currency Position", QStringLiteral("currencyPositionBox"),
                                                  SettingsChoices::currencyPositions(), &_position);
    QWidget* percent = SettingsControls::field("Default Tax %", QStringLiteral("taxPercentField"), &_percent);
    // Only a hint to input methods: other text can still be typed or pasted, which is why
    // percentOf() has to cope with it.
    _percent->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _enableTax = new SwitchRow(QStringLiteral("enableTaxRow"), SettingsControls::text("Enable Tax"));
    QWidget* rounding = SettingsControls::choices("Round Off Setting", QStringLiteral("roundingBox"),
                                                  SettingsChoices::roundings(), &_rounding);
    content->addWidget(FormSection::row({currency, position}, 2));
    content->addWidget(FormSection::row({percent, _enableTax}, 2));
    content->addWidget(rounding);
    _save = SettingsControls::saveButton(QStringLiteral("saveTaxButton"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_save);
    content->addLayout(buttons);

    copyChoice(_currency, &settings, &TaxChange::currency, _restoresTaken);
    copyChoice(_position, &settings, &TaxChange::currencyPosition, _restoresTaken);
    copyChoice(_rounding, &settings, &TaxChange::rounding, _restoresTaken);
    connect(_enableTax, &SwitchRow::flipped, this, [this](bool on) {
        if (_settings) {
            TaxChange change;
            change.enableTax = on;
            _settings->updateTax(change, true, _restoresTaken);
        }
    });
    // textEdited is emitted for typing, not for setText(). Each keystroke stores the parsed
    // number, so a cleared field stores 0.
    connect(_percent, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_settings) {
            TaxChange change;
            change.taxPercent = percentOf(text);
            _settings->updateTax(change, false, _restoresTaken);
        }
    });
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("Tax settings save")); });
    connect(&settings, &SettingsProvider::changed, this, &TaxSection::refresh);
    // Gives the controls their first values; it uses every control, so it has to follow their
    // creation.
    refresh();
}

void TaxSection::refresh() {
    SettingsProvider* settings = _settings;
    if (!settings) {
        return;
    }
    const Settings shown = settings->shownCopy();
    SettingsControls::showChoice(_currency, SettingsChoices::currencies(),
                                 shown.currency.value_or(QString()));
    SettingsControls::showChoice(_position, SettingsChoices::currencyPositions(),
                                 shown.currencyPosition.value_or(QString()));
    SettingsControls::showChoice(_rounding, SettingsChoices::roundings(), shown.rounding.value_or(QString()));
    _enableTax->showValue(shown.enableTax.value_or(false));
    const QString percent = percentText(shown.taxPercent.value_or(0.0));
    // Setting the text moves the cursor to the end, so an equal text is left alone. The comparison
    // is by text, not by number: "5" differs from "5.0" and is rewritten.
    if (_percent->text() != percent) {
        const QSignalBlocker quiet(_percent);
        _percent->setText(percent);
    }
    SettingsControls::followSaving(_save, *settings);
}

// The checks run before the first suspension, and each early return leaves the edit copy as it
// was.
QCoro::Task<void> TaxSection::save() {
    QPointer<TaxSection> self(this);
    SettingsProvider* settings = _settings;
    if (!settings || settings->isSaving() ||
        SettingsControls::refusedAfterRestore(this, *settings, _restoresTaken)) {
        co_return;
    }
    const double percent = percentOf(_percent->text());
    if (!SettingsProvider::isAcceptedTaxPercent(percent)) {
        AppNotifier::warning(this, SettingsControls::text("Tax % must be between 0 and 100"));
        co_return;
    }
    // What the card shows.
    TaxChange change;
    change.currency = _currency->currentText();
    change.currencyPosition = _position->currentText();
    change.enableTax = _enableTax->isOn();
    change.rounding = _rounding->currentText();
    change.taxPercent = percent;
    // No restore count is passed here: it was checked at the top, and nothing has suspended since.
    settings->updateTax(change, true);
    const bool saved = co_await settings->saveTax();
    // The card may be destroyed while the save is awaited, so it is touched again only if the
    // guard still holds it.
    if (self) {
        SettingsControls::reportSave(this, saved, *settings, "Tax settings saved", _onSaved);
    }
}
