/*
 * Turns a short name into a live report screen, so that one test body can loop over the names and
 * treat each result as a plain ReportScreen. The screens take their frame holders and their report
 * engine from the AppProviders passed in, so those providers must outlive them, and screens made
 * over the same providers work on one shared engine.
 */
#pragma once

#include "desktop_screens/dashboard_screen/reports/customers_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/daily_sales_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/inventory_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/invoice_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/profit_loss_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/purchase_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/sales_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/supplier_report_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "providers/app_providers.h"

#include <QString>
#include <QStringList>

// The eight report screens by a short name, for tests that go through them all.
namespace test_support {

// Each name but the last has its own branch in newReportScreen, matched exactly and with case:
// "profitloss" would not find "profitLoss". A name added here needs a branch there too, or it
// yields the supplier screen.
inline const QStringList reportScreenNames{QStringLiteral("sales"),    QStringLiteral("customers"),
                                           QStringLiteral("daily"),    QStringLiteral("inventory"),
                                           QStringLiteral("invoice"),  QStringLiteral("profitLoss"),
                                           QStringLiteral("purchase"), QStringLiteral("supplier")};

// A new screen of the named report (the supplier report for a name not listed), over these holders.
inline ReportScreen* newReportScreen(AppProviders& providers, const QString& which) {
    // No parent widget is passed to the screens below, so the caller has to delete the one it gets
    // or give it a parent.
    const FrameHolders frame = FrameHolders::of(providers);
    ReportsProvider& engine = providers.reports();
    if (which == QLatin1String("sales")) {
        return new SalesReportScreen(frame, engine);
    }
    if (which == QLatin1String("customers")) {
        return new CustomersReportScreen(frame, engine);
    }
    if (which == QLatin1String("daily")) {
        return new DailySalesReportScreen(frame, engine);
    }
    if (which == QLatin1String("inventory")) {
        return new InventoryReportScreen(frame, engine);
    }
    if (which == QLatin1String("invoice")) {
        return new InvoiceReportScreen(frame, engine);
    }
    if (which == QLatin1String("profitLoss")) {
        return new ProfitLossReportScreen(frame, engine);
    }
    if (which == QLatin1String("purchase")) {
        return new PurchaseReportScreen(frame, engine);
    }
    // "supplier" arrives here as well, having no test of its own.
    return new SupplierReportScreen(frame, engine);
}

} // namespace test_support

using test_support::newReportScreen;
using test_support::reportScreenNames;
