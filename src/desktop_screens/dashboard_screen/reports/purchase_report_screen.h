#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

// The purchase report: the purchases dated in the period with their totals, paid and due amounts.
class PurchaseReportScreen : public ReportScreen {
    Q_OBJECT
public:
    PurchaseReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent = nullptr);
};
