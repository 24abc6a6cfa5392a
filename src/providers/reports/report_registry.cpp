/*
 * Gathers the descriptors of the separate reports into one list of pointers and finds a report in
 * it by its type. A type's place comes from a scan of that list, and the lookup of a descriptor
 * goes through the same scan, so both throw for a type that is not listed.
 */
#include "providers/reports/report_registry.h"

#include "providers/reports/customers_report.h"
#include "providers/reports/daily_sales_report.h"
#include "providers/reports/inventory_report.h"
#include "providers/reports/invoice_report.h"
#include "providers/reports/profit_loss_report.h"
#include "providers/reports/purchase_report.h"
#include "providers/reports/sales_report.h"
#include "providers/reports/supplier_report.h"

#include <stdexcept>

const QList<const ReportDescriptor*>& ReportRegistry::all() {
    // clang-format off
    static const QList<const ReportDescriptor*> reports{
        &SalesReport::descriptor(),
        &InventoryReport::descriptor(),
        &PurchaseReport::descriptor(),
        &InvoiceReport::descriptor(),
        &SupplierReport::descriptor(),
        &ProfitLossReport::descriptor(),
        &CustomersReport::descriptor(),
        &DailySalesReport::descriptor(),
    };
    // clang-format on
    return reports;
}

qsizetype ReportRegistry::indexOf(ReportType type) {
    const QList<const ReportDescriptor*>& reports = all();
    for (qsizetype index = 0; index < reports.size(); ++index) {
        if (reports[index]->type == type) {
            return index;
        }
    }
    // Reached when a value is added to ReportType but no descriptor in all() carries it.
    throw std::logic_error("A report type without a descriptor");
}

const ReportDescriptor& ReportRegistry::of(ReportType type) {
    return *all()[indexOf(type)];
}
