#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

// The customers report: every customer with the period's orders, spending and last order.
class CustomersReportScreen : public ReportScreen {
    Q_OBJECT
public:
    CustomersReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent = nullptr);
};
