#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

// The supplier report: every supplier with the total and the due of all its purchases.
class SupplierReportScreen : public ReportScreen {
    Q_OBJECT
public:
    SupplierReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent = nullptr);
};
