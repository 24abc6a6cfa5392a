/*
 * Turns a request for a service into an open dialog, and its confirmed line into a cart entry.
 * Both ways in end in _open, which gathers the SIMs, packages and accounts from their holders into
 * an offer and adds the preset for the mode. The finance switch is checked only on the way in by
 * mode. At most one dialog is tracked, through a QPointer that Qt clears when the dialog is
 * destroyed.
 */
#include "desktop_screens/pos/service_sale_launcher.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/pos/service_sale_dialog.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"

#include <QWidget>

namespace {
// Modes not listed here open even with the finance switch off.
bool isFinanceMode(ServiceMode mode) {
    return mode == ServiceMode::easyLoad || mode == ServiceMode::packageLoad || mode == ServiceMode::digitalCashIn ||
           mode == ServiceMode::digitalCashOut;
}
} // namespace

ServiceSaleLauncher::ServiceSaleLauncher(PosProvider& pos, ServiceModuleProvider* sims,
                                         DigitalBankingProvider* accounts, SettingsProvider* settings, QWidget* panel)
    : QObject(panel)
    , _pos(pos)
    , _sims(sims)
    , _accounts(accounts)
    , _settings(settings)
    , _panel(panel) {
    reloadLists();
}

void ServiceSaleLauncher::reloadLists() {
    // A holder busy loading fills its lists itself.
    if (_sims && !_sims->isLoading()) {
        _sims->reloadFromStore();
    }
    if (_accounts && !_accounts->isLoading()) {
        _accounts->reloadFromStore();
    }
}

bool ServiceSaleLauncher::_servicesLoading() const {
    return (_sims && _sims->isLoading()) || (_accounts && _accounts->isLoading());
}

void ServiceSaleLauncher::openWithMode(ServiceMode mode) {
    if (isFinanceMode(mode) && !(_settings && _settings->financeEnabled())) {
        AppNotifier::warning(_panel,
                             Lang::translate(QStringLiteral("Mobile Load is off. Turn it on in Settings to use this service.")));
        return;
    }
    _open(mode);
}

void ServiceSaleLauncher::openChooser() {
    _open(std::nullopt);
}

void ServiceSaleLauncher::_open(std::optional<ServiceMode> mode) {
    // Comes before the open-dialog check, so during a load a dialog already open is not raised
    // either.
    if (_servicesLoading()) {
        AppNotifier::warning(_panel, Lang::translate(QStringLiteral("Services are loading, please wait...")));
        return;
    }
    if (_dialog) {
        _dialog->raise();
        return;
    }
    ServiceSaleDialog::Offer offer;
    if (_sims) {
        offer.sims = _sims->sims();
        offer.packagesBySim = _sims->packagesBySim();
    }
    if (_accounts) {
        offer.accounts = _accounts->accounts();
    }
    offer.mode = mode;
    // An empty mode equals none of these, so the chooser opens with nothing preset. With accounts
    // 7 and 9, digitalCashIn presets account 7 and "Cash In"; with no accounts the type is still
    // set.
    if (mode == ServiceMode::easyLoad || mode == ServiceMode::packageLoad) {
        if (!offer.sims.isEmpty()) {
            offer.initialSimId = offer.sims.first().id;
        }
    } else if (mode == ServiceMode::digitalCashIn || mode == ServiceMode::digitalCashOut) {
        if (!offer.accounts.isEmpty()) {
            offer.initialAccountId = offer.accounts.first().id;
        }
        offer.initialDigitalTxType = QString::fromLatin1(mode == ServiceMode::digitalCashIn ? ServiceSaleDialog::cashIn
                                                                                           : ServiceSaleDialog::cashOut);
    }
    QPointer<QWidget> panel(_panel);
    auto* dialog = new ServiceSaleDialog(
        std::move(offer),
        [pos = &_pos, panel](const PosProvider::ServiceLine& line) {
            // If this throws, the success toast is skipped and the dialog handles the refusal. The
            // cart holder is held by plain pointer, so it must outlive the dialog; the panel is
            // checked before use.
            pos->addServiceToCart(line);
            if (panel) {
                AppNotifier::success(panel, Lang::translate(QStringLiteral("Service added to cart")));
            }
        },
        _panel);
    // Deleting on close clears _dialog; otherwise the next request would raise the closed dialog
    // instead of building one from current lists.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Its fields' currency and its packages' prices are written again in another currency.
    if (_settings) {
        connect(_settings, &SettingsProvider::currencyChanged, dialog, &ServiceSaleDialog::showAmountsAgain);
    }
    _dialog = dialog;
    dialog->open();
}
