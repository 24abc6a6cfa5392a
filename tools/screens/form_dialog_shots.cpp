/*
 * Photographs the add and edit dialogs one after another over a running MyApp. shootFormDialogs
 * picks the route, file name and a factory for each dialog, and shootDialog moves to the route,
 * calls the factory, waits, grabs the picture and destroys the dialog. Edit dialogs are filled
 * from the first record of the local services and are left out when there is none.
 */
#include "form_dialog_shots.h"

#include "core/shell/app_routes.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/dashboard_screen/customers/customer_form_dialog.h"
#include "desktop_screens/dashboard_screen/employees/edit_employee_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/edit_supplier_dialog.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_customer_dialog.h"
#include "providers/app_providers.h"
#include "services/local_customer_service.h"
#include "services/local_employee_service.h"
#include "services/local_supplier_service.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

// Timers, repaints and queued calls run only while events are processed, so a plain sleep would
// leave the screen unfinished. The short sleep in each round keeps the wait from using a whole
// processor core.
void settleDialog(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Opens the route, then the dialog over it, and writes the dialog's picture as name.png.
bool shootDialog(MyApp& root, const QString& folder, const QString& route, const QString& name,
                 const std::function<QDialog*()>& make) {
    AppNotifier::reset();
    root.navigator().pushNamedAndRemoveAll(route);
    settleDialog(150);
    // The dialog is made only once the route beneath it has settled. The factory hands over
    // ownership, and shootDialog deletes the dialog below.
    QDialog* dialog = make();
    // open returns at once, where exec would block in its own event loop until somebody closed the
    // dialog.
    dialog->open();
    settleDialog(250);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Grabs the dialog alone, without the screen behind it. save does not create folders, so a
    // missing folder ends in false and a FAILED line.
    const bool saved = dialog->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    dialog->close();
    delete dialog;
    return saved;
}

} // namespace

bool shootFormDialogs(MyApp& root, const QString& folder) {
    AppProviders& providers = root.providers();
    bool allSaved = true;
    // The &= operator does not short-circuit, unlike &&: after one failed picture the others are
    // still taken, and the result stays false.
    allSaved &= shootDialog(root, folder, AppRoutes::customers, QStringLiteral("add-customer"),
                            [&] { return new AddCustomerDialog(&providers.customer(), &root); });
    const QList<Customer> customers = LocalCustomerService::instance().getAllCustomers();
    if (!customers.isEmpty()) {
        // The lambda may capture locals by reference because shootDialog calls it before returning
        // and does not keep it.
        allSaved &= shootDialog(root, folder, AppRoutes::customers, QStringLiteral("edit-customer"), [&] {
            return new EditCustomerDialog(customers.first(), &providers.customer(), &root);
        });
    }
    allSaved &= shootDialog(root, folder, AppRoutes::pos, QStringLiteral("quick-add-customer"),
                            [&] { return new POSCustomerDialog(&providers.customer(), &root); });
    LocalSupplierService::instance().init();
    allSaved &= shootDialog(root, folder, AppRoutes::suppliers, QStringLiteral("add-supplier"),
                            [&] { return new AddSupplierDialog(providers.supplier(), {}, &root); });
    const QList<Supplier> suppliers = LocalSupplierService::instance().getAllSuppliers();
    if (!suppliers.isEmpty()) {
        allSaved &= shootDialog(root, folder, AppRoutes::suppliers, QStringLiteral("edit-supplier"), [&] {
            return new EditSupplierDialog(providers.supplier(), suppliers.first(), {}, &root);
        });
    }
    const QList<Employee> employees = LocalEmployeeService::instance().getAllEmployees();
    // With no employees the picture is skipped without counting as a failure, so the function can
    // return true with fewer files written.
    if (!employees.isEmpty()) {
        allSaved &= shootDialog(root, folder, AppRoutes::employees, QStringLiteral("edit-employee"), [&] {
            return new EditEmployeeDialog(providers.user(), providers.employee(), employees.first(), {},
                                          &root);
        });
    }
    return allSaved;
}
