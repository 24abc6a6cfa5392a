#include "providers/reports/report_rows.h"

const QList<ReportType>& ReportTypes::all() {
    static const QList<ReportType> types{ReportType::sales,    ReportType::inventory,  ReportType::purchase,
                                         ReportType::invoice,  ReportType::supplier,   ReportType::profitLoss,
                                         ReportType::customers, ReportType::dailySales};
    return types;
}

QString ReportTypes::title(ReportType type) {
    switch (type) {
    case ReportType::sales:
        return QStringLiteral("Sales Report");
    case ReportType::inventory:
        return QStringLiteral("Inventory Report");
    case ReportType::purchase:
        return QStringLiteral("Purchase Report");
    case ReportType::invoice:
        return QStringLiteral("Invoice Report");
    case ReportType::supplier:
        return QStringLiteral("Supplier Report");
    case ReportType::profitLoss:
        return QStringLiteral("Profit & Loss");
    case ReportType::customers:
        return QStringLiteral("Customers Report");
    case ReportType::dailySales:
        break;
    }
    return QStringLiteral("Daily Sales Summary");
}
