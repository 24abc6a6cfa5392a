#pragma once

#include "core/shell/service_mode.h"
#include "desktop_screens/pos/service_sale_dialog.h"

#include <QObject>
#include <QPointer>
#include <optional>

class DigitalBankingProvider;
class PosProvider;
class QWidget;
class ServiceModuleProvider;
class SettingsProvider;

// Opens the till's service sale dialog for the order panel: from "Add Service" with nothing chosen,
// or preset by Ctrl+1 to Ctrl+8. The finance kinds by key need the finance switch; nothing opens
// while the SIMs, packages or accounts are loading. A confirmed dialog's line goes to the cart.
// The lists come from the holders as they stand; the launcher reads them from the local store when
// it is made and after each sale (never from the server: the till does not wait for it).
class ServiceSaleLauncher : public QObject {
    Q_OBJECT
public:
    // Missing holders count as empty lists, not loading, and the finance switch off.
    ServiceSaleLauncher(PosProvider& pos, ServiceModuleProvider* sims, DigitalBankingProvider* accounts,
                        SettingsProvider* settings, QWidget* panel);

    // Ctrl+1 to Ctrl+8.
    void openWithMode(ServiceMode mode);
    // "Add Service": every kind can be chosen, whatever the finance switch says.
    void openChooser();
    // Reads the SIMs, packages and accounts from the local store again.
    void reloadLists();

    // The dialog while it is open.
    ServiceSaleDialog* dialog() const { return _dialog; }

private:
    bool _servicesLoading() const;
    void _open(std::optional<ServiceMode> mode);

    PosProvider& _pos;
    QPointer<ServiceModuleProvider> _sims;
    QPointer<DigitalBankingProvider> _accounts;
    QPointer<SettingsProvider> _settings;
    QWidget* _panel;
    QPointer<ServiceSaleDialog> _dialog;
};
