#include "desktop_screens/dashboard_screen/settings/widgets/receipt_section.h"

#include "core/shell/detached_task.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/settings/widgets/switch_row.h"
#include "providers/settings_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using ReceiptChange = SettingsProvider::ReceiptEdit;
using ReceiptFlag = std::optional<bool> ReceiptChange::*;

// A switch of what the receipt prints: copies a flip into the edit copy.
SwitchRow* receiptSwitch(const char* title, const QString& objectName, SettingsProvider* settings,
                         ReceiptFlag flag) {
    auto* row = new SwitchRow(objectName, SettingsControls::text(title));
    QObject::connect(row, &SwitchRow::flipped, row, [settings, flag](bool on) {
        ReceiptChange change;
        change.*flag = on;
        settings->updateReceipt(change);
    });
    return row;
}

// What a switch stores: the value it shows. A greyed switch (its data is missing) shows off without
// meaning it, so it keeps the edit copy's flag; the address typed later then prints.
std::optional<bool> shownFlag(const SwitchRow* row, const std::optional<bool>& draft) {
    return row->isAvailable() ? std::optional<bool>(row->isOn()) : draft;
}
} // namespace

const QStringList& ReceiptSection::printerTypes() {
    static const QStringList types{QStringLiteral("80mm Thermal"), QStringLiteral("58mm Thermal"),
                                   QStringLiteral("A4 Printer")};
    return types;
}

ReceiptSection::ReceiptSection(SettingsProvider& settings, std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent)
    , _settings(&settings)
    , _onSaved(std::move(onSaved)) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("receiptSection"),
                                                    "Receipt & Printing Settings", QStringLiteral("printer"));

    content->addWidget(SettingsControls::choices("Printer Type", QStringLiteral("printerTypeBox"),
                                                 printerTypes(), &_printer));
    _showLogo = receiptSwitch("Show Logo on Receipt", QStringLiteral("showLogoRow"), &settings,
                              &ReceiptChange::showLogo);
    _showAddress = receiptSwitch("Show Address on Receipt", QStringLiteral("showAddressRow"), &settings,
                                 &ReceiptChange::showAddress);
    _showPhone = receiptSwitch("Show Phone Number", QStringLiteral("showPhoneRow"), &settings,
                               &ReceiptChange::showPhone);
    _showTaxBreakdown = receiptSwitch("Show Tax Breakdown", QStringLiteral("showTaxBreakdownRow"), &settings,
                                      &ReceiptChange::showTaxBreakdown);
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

    connect(_printer, &QComboBox::activated, this, [this](int index) {
        if (_settings) {
            ReceiptChange change;
            change.printerType = _printer->itemText(index);
            _settings->updateReceipt(change);
        }
    });
    connect(_footer, &QPlainTextEdit::textChanged, this, [this] {
        if (_settings) {
            ReceiptChange change;
            change.footerMessage = _footer->toPlainText();
            _settings->updateReceipt(change, false);
        }
    });
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("Receipt settings save")); });
    connect(&settings, &SettingsProvider::changed, this, &ReceiptSection::refresh);
    refresh();
}

void ReceiptSection::refresh() {
    SettingsProvider* settings = _settings;
    if (!settings) {
        return;
    }
    const Settings& draft = settings->editCopy();
    SettingsControls::showChoice(_printer, printerTypes(), draft.printerType, printerTypes().first());
    _showLogo->showValue(draft.printsLogo(), settings->canShowLogo());
    _showAddress->showValue(draft.printsAddress(), settings->canShowAddress());
    _showPhone->showValue(draft.printsPhone(), settings->canShowPhone());
    _showTaxBreakdown->showValue(draft.printsTaxBreakdown(), settings->canUseTaxSystem());
    const QString footer =
        draft.footerMessage.value_or(SettingsControls::text("Thank you for shopping with us!"));
    if (_footer->toPlainText() != footer) {
        // Shown, not typed: the edit copy keeps an unset footer unset.
        const QSignalBlocker quiet(_footer);
        _footer->setPlainText(footer);
    }
    SettingsControls::followSaving(_save, *settings);

    if (!_printerDefaultApplied && draft.printerType.value_or(QString()).trimmed().isEmpty()) {
        _printerDefaultApplied = true;
        QTimer::singleShot(0, this, [this] {
            if (_settings) {
                ReceiptChange change;
                change.printerType = printerTypes().first();
                _settings->updateReceipt(change);
            }
        });
    }
}

QCoro::Task<void> ReceiptSection::save() {
    QPointer<ReceiptSection> self(this);
    SettingsProvider* settings = _settings;
    if (!settings) {
        co_return;
    }
    const Settings& draft = settings->editCopy();
    ReceiptChange change;
    change.printerType = draft.printerType.value_or(printerTypes().first());
    change.showLogo = shownFlag(_showLogo, draft.showLogo);
    change.showAddress = shownFlag(_showAddress, draft.showAddress);
    change.showPhone = shownFlag(_showPhone, draft.showPhone);
    change.showTaxBreakdown = shownFlag(_showTaxBreakdown, draft.showTaxBreakdown);
    change.footerMessage = _footer->toPlainText();
    settings->updateReceipt(change);
    const bool saved = co_await settings->saveReceipt();
    if (self) {
        SettingsControls::reportSave(this, saved, *settings, "Receipt settings saved", _onSaved);
    }
}
