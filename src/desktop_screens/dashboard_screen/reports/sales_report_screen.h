#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

// The sales report: per product sold in the period, units, amount and stock, under the period's sales,
// orders, customers and units.
class SalesReportScreen : public ReportScreen {
    Q_OBJECT
public:
    SalesReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent = nullptr);
};
