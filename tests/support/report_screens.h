#pragma once

#include "desktop_screens/dashboard_screen/reports/customers_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/daily_sales_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/inventory_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/invoice_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/profit_loss_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/purchase_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/sales_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/supplier_report_screen.h"

#include <QString>
#include <QStringList>

// The eight report screens by a short name, for tests that go through them all.
namespace test_support {

inline const QStringList reportScreenNames{QStringLiteral("sales"),    QStringLiteral("customers"),
                                           QStringLiteral("daily"),    QStringLiteral("inventory"),
                                           QStringLiteral("invoice"),  QStringLiteral("profitLoss"),
                                           QStringLiteral("purchase"), QStringLiteral("supplier")};

// A new screen of the named report (the supplier report for a name not listed).
inline ReportScreen* newReportScreen(const QString& which) {
    if (which == QLatin1String("sales")) {
        return new SalesReportScreen;
    }
    if (which == QLatin1String("customers")) {
        return new CustomersReportScreen;
    }
    if (which == QLatin1String("daily")) {
        return new DailySalesReportScreen;
    }
    if (which == QLatin1String("inventory")) {
        return new InventoryReportScreen;
    }
    if (which == QLatin1String("invoice")) {
        return new InvoiceReportScreen;
    }
    if (which == QLatin1String("profitLoss")) {
        return new ProfitLossReportScreen;
    }
    if (which == QLatin1String("purchase")) {
        return new PurchaseReportScreen;
    }
    return new SupplierReportScreen;
}

} // namespace test_support

using test_support::newReportScreen;
using test_support::reportScreenNames;
