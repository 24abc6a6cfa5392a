#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

// The daily sales summary: the period's days with sales, their orders, total, cash and card.
class DailySalesReportScreen : public ReportScreen {
    Q_OBJECT
public:
    DailySalesReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent = nullptr);
};
