/*
 * Puts the finance module's switch in a card and passes a flip straight to the settings holder,
 * whose change signal sets the row again from the value it holds.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/finance_module_section.h"

#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/settings/widgets/switch_row.h"
#include "providers/settings_provider.h"

#include <QFrame>
#include <QVBoxLayout>

FinanceModuleSection::FinanceModuleSection(SettingsProvider& settings, QWidget* parent)
    : QWidget(parent)
    , _settings(&settings)
    , _row(new SwitchRow(
          QStringLiteral("financeModuleRow"), SettingsControls::text("Mobile Load / Finance Services"),
          SettingsControls::text("Enable SIM easy-load and Easypaisa / JazzCash cash-in & cash-out. "
                                 "Off by default — turn on only if you offer these services."),
          QStringLiteral("mobile"))) {
    setObjectName(QStringLiteral("financeModuleSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame;
    card->setProperty("role", "card");
    auto* column = new QVBoxLayout(card);
    // The row was made without a parent; adding it to the layout of the card makes the card its
    // owner.
    column->addWidget(_row);
    layout->addWidget(card);
    connect(_row, &SwitchRow::flipped, this, [this](bool on) {
        if (_settings) {
            _settings->setFinanceEnabled(on);
        }
    });
    connect(&settings, &SettingsProvider::changed, this, &FinanceModuleSection::refresh);
    refresh();
}

// Goes by the holder and not by the last flip, so after a change made elsewhere the switch still
// shows the value in force.
void FinanceModuleSection::refresh() {
    if (_settings) {
        _row->showValue(_settings->financeEnabled());
    }
}
