#pragma once

#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"
#include "models/sim.h"

#include <QCoroTask>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ServiceModuleProvider;
class SimFields;
class SimPackageList;

// Corrects one SIM (name, number, load amount, sale price, with the margin preview) and manages the
// packages offered on it: each package added or deleted here is stored at once, whatever "Save
// Changes" or "Cancel" do afterwards. The amounts open as stored (1234.56 stays 1234.56); an emptied
// number removes the SIM's number. Its texts read the same in every language.
class EditServiceDialog : public FinanceDialog {
    Q_OBJECT
public:
    EditServiceDialog(ServiceModuleProvider& sims, const Sim& sim, QWidget* parent = nullptr);

    SimFields* fields() const { return _fields; }
    QLineEdit* packageName() const { return _packageName; }
    QLineEdit* packagePrice() const { return _packagePrice; }
    QPushButton* addPackageButton() const { return _addPackage; }
    SimPackageList* packageList() const { return _packageList; }
    QLabel* packageCount() const { return _count; }
    bool packagesLoading() const { return _packagesLoading; }

private:
    // Fills the package list from the holder, once the holder's read of the packages has ended.
    void loadPackages();
    void showPackages();
    QCoro::Task<void> addNewPackage();
    QCoro::Task<void> deletePackage(qint64 id);
    QCoro::Task<void> updateSimDetails();

    QPointer<ServiceModuleProvider> _sims;
    Sim _sim;
    SimFields* _fields;
    QLineEdit* _packageName;
    QLineEdit* _packagePrice;
    QPushButton* _addPackage;
    QLabel* _count;
    QStackedWidget* _packageArea;
    SimPackageList* _packageList;
    bool _packagesLoading = true;
    // Waits for the end of the packages' read under way when the list was asked for.
    QMetaObject::Connection _packagesRead;
    bool _packageBusy = false;
};
