#pragma once

#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class QComboBox;
class QLineEdit;
class ServiceModuleProvider;

// Creates a package (a named load offer with a price) for one chosen SIM. The SIM list follows the
// holder's. Saving refuses a missing SIM, name or price and a price that is not above 0.
class AddPackageDialog : public FinanceDialog {
    Q_OBJECT
public:
    AddPackageDialog(ServiceModuleProvider& sims, QWidget* parent = nullptr);

    QComboBox* simChoice() const { return _simChoice; }
    QLineEdit* name() const { return _name; }
    QLineEdit* price() const { return _price; }
    QWidget* linkHint() const { return _linkHint; }
    std::optional<qint64> chosenSim() const { return _chosenSim; }

private:
    void fillSims();
    QCoro::Task<void> savePackage();

    QPointer<ServiceModuleProvider> _sims;
    QComboBox* _simChoice;
    QWidget* _linkHint;
    QLineEdit* _name;
    QLineEdit* _price;
    std::optional<qint64> _chosenSim;
};
