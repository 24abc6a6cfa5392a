#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

class QComboBox;

// The inventory report: every product with its stock, cost, stock value and status, narrowed by a
// category chosen in the drop-down (kept by the engine for the next opening).
class InventoryReportScreen : public ReportScreen {
    Q_OBJECT
public:
    InventoryReportScreen(const FrameHolders& frame, ReportsProvider& reports, QWidget* parent = nullptr);

    QComboBox* categoryBox() const { return _categories; }

protected:
    void engineChanged() override;

private:
    QComboBox* _categories;
};
