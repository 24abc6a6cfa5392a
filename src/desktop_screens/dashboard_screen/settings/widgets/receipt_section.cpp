/*
 * Links the receipt controls to the provider's edit copy in both directions. A user's change goes
 * out at once through updateReceipt, and the provider's changed signal brings refresh, which
 * writes the copy back into the controls without raising new edits. The count of restores noted at
 * construction goes along with these edits and is checked again before a save. save then sends the
 * whole card, not just the controls that were touched.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/receipt_section.h"

#include "core/shell/detached_task.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/settings/widgets/switch_row.h"
#include "providers/settings_choices.h"
#include "providers/settings_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
using ReceiptChange = SettingsProvider::ReceiptEdit;
using ReceiptFlag = std::optional<bool> ReceiptChange::*;

// A switch of what the receipt prints: copies a flip into the edit copy. filledAt: the card's
// restoresTaken.
SwitchRow* receiptSwitch(const char* title, const QString& objectName, SettingsProvider* settings,
                         ReceiptFlag flag, int filledAt) {
    // The flag is a pointer to a member, so one function serves all four switches: with
    // &ReceiptChange::showPhone, a flip sets showPhone in a fresh change and names no other field.
    // filledAt is captured by value and stays the count from the card's construction.
    auto* row = new SwitchRow(objectName, SettingsControls::text(title));
    QObject::connect(row, &SwitchRow::flipped, row, [settings, flag, filledAt](bool on) {
        ReceiptChange change;
        change.*flag = on;
        settings->updateReceipt(change, true, filledAt);
    });
    return row;
}
} // namespace

// _restoresTaken is set before the body runs, as the switches made there copy it into their
// handlers.
ReceiptSection::ReceiptSection(SettingsProvider& settings, std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent)
    , _settings(&settings)
    , _onSaved(std::move(onSaved))
    , _restoresTaken(settings.restoresTaken()) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("receiptSection"),
                                                    "Receipt & Printing Settings", QStringLiteral("printer"));

    content->addWidget(SettingsControls::choices("Printer Type", QStringLiteral("printerTypeBox"),
                                                 SettingsChoices::printerTypes(), &_printer));
    _showLogo = receiptSwitch("Show Logo on Receipt", QStringLiteral("showLogoRow"), &settings,
                              &ReceiptChange::showLogo, _restoresTaken);
    _showAddress = receiptSwitch("Show Address on Receipt", QStringLiteral("showAddressRow"), &settings,
                                 &ReceiptChange::showAddress, _restoresTaken);
    _showPhone = receiptSwitch("Show Phone Number", QStringLiteral("showPhoneRow"), &settings,
                               &ReceiptChange::showPhone, _restoresTaken);
    _showTaxBreakdown = receiptSwitch("Show Tax Breakdown", QStringLiteral("showTaxBreakdownRow"), &settings,
                                      &ReceiptChange::showTaxBreakdown, _restoresTaken);
    for (SwitchRow* row : {_showLogo, _showAddress, _showPhone, _showTaxBreakdown}) {
        content->addWidget(row);
    }
    content->addWidget(
        SettingsControls::lines("Receipt Footer Message", QStringLiteral("footerField"), &_footer));
    _save = SettingsControls::saveButton(QStringLiteral("saveReceiptButton"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_save);
    content->addLayout(buttons);

    // QComboBox emits activated only when the user picks an entry, so the index set by refresh
    // does not come back as an edit.
    connect(_printer, &QComboBox::activated, this, [this](int index) {
        if (_settings) {
            ReceiptChange change;
            change.printerType = _printer->itemText(index);
            _settings->updateReceipt(change, true, _restoresTaken);
        }
    });
    // textChanged also fires when the program sets the text, unlike activated above, which is why
    // refresh blocks the signals of this field.
    connect(_footer, &QPlainTextEdit::textChanged, this, [this] {
        if (_settings) {
            ReceiptChange change;
            change.footerMessage = _footer->toPlainText();
            _settings->updateReceipt(change, false, _restoresTaken);
        }
    });
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("Receipt settings save")); });
    connect(&settings, &SettingsProvider::changed, this, &ReceiptSection::refresh);
    // Fills the controls now; otherwise they would stay empty until the provider's next changed
    // signal.
    refresh();
}

// Runs at every changed signal, also one that follows the user's own edit, so it must not disturb
// a field in use or start another edit.
void ReceiptSection::refresh() {
    SettingsProvider* settings = _settings;
    if (!settings) {
        return;
    }
    const Settings shown = settings->shownCopy();
    SettingsControls::showChoice(_printer, SettingsChoices::printerTypes(),
                                 shown.printerType.value_or(QString()));
    _showLogo->showValue(shown.printsLogo(), settings->canShowLogo());
    _showAddress->showValue(shown.printsAddress(), settings->canShowAddress());
    _showPhone->showValue(shown.printsPhone(), settings->canShowPhone());
    _showTaxBreakdown->showValue(shown.printsTaxBreakdown(), settings->canUseTaxSystem());
    const QString footer = shown.footerMessage.value_or(QString());
    // setPlainText moves the cursor to the start and drops the undo history. Comparing first
    // leaves the field alone while the user types and the copy already holds the same text.
    if (_footer->toPlainText() != footer) {
        const QSignalBlocker quiet(_footer);
        _footer->setPlainText(footer);
    }
    SettingsControls::followSaving(_save, *settings);
}

// Checks for a restore first, so a card filled before one neither changes the edit copy nor starts
// a save.
QCoro::Task<void> ReceiptSection::save() {
    QPointer<ReceiptSection> self(this);
    SettingsProvider* settings = _settings;
    if (!settings || SettingsControls::refusedAfterRestore(this, *settings, _restoresTaken)) {
        co_return;
    }
    // What the card shows, a greyed switch too: its flag waits for its data, which then prints.
    ReceiptChange change;
    // currentText also gives the extra entry that showChoice adds for a word outside the list, so
    // saving another control keeps such a printer type as it is.
    change.printerType = _printer->currentText();
    change.showLogo = _showLogo->isOn();
    change.showAddress = _showAddress->isOn();
    change.showPhone = _showPhone->isOn();
    change.showTaxBreakdown = _showTaxBreakdown->isOn();
    change.footerMessage = _footer->toPlainText();
    // The copy must hold the card's values before saveReceipt is called, which gets no values of
    // its own.
    settings->updateReceipt(change, true);
    const bool saved = co_await settings->saveReceipt();
    // If the card was closed during the save, there is nowhere to report to, and the toast and the
    // callback are left out.
    if (self) {
        SettingsControls::reportSave(this, saved, *settings, "Receipt settings saved", _onSaved);
    }
}
