#pragma once

#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"

#include <QCoroTask>
#include <QPointer>

class ServiceModuleProvider;
class SimFields;

// Registers a SIM the shop sells load from: name, number, load amount and sale price, with the live
// margin preview. Saving refuses a missing name and amounts that are not above 0, stores the SIM
// (its margin the exact difference) and closes. Its texts read the same in every language.
class AddSimDialog : public FinanceDialog {
    Q_OBJECT
public:
    AddSimDialog(ServiceModuleProvider& sims, QWidget* parent = nullptr);

    SimFields* fields() const { return _fields; }

private:
    QCoro::Task<void> saveSim();

    QPointer<ServiceModuleProvider> _sims;
    SimFields* _fields;
};
