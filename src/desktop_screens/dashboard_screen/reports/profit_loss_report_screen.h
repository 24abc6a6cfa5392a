#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

// The profit and loss report: per product sold in the period, revenue, cost, profit and margin, and the
// period's purchases.
class ProfitLossReportScreen : public ReportScreen {
    Q_OBJECT
public:
    ProfitLossReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent = nullptr);
};
