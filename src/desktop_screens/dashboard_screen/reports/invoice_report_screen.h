#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

// The invoice report: every order of the period with its customer, amount, payment and status.
class InvoiceReportScreen : public ReportScreen {
    Q_OBJECT
public:
    InvoiceReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent = nullptr);
};
