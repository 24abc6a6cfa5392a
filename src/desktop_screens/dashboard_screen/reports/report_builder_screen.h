#pragma once

#include "providers/reports/report_bundle.h"
#include "providers/reports/report_rows.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

struct FrameHolders;
class DateRangeFilter;
class ListTableView;
class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class ReportBundleModel;
class ReportsProvider;

// The custom report builder: any of the eight reports over the engine's date range, generated on
// request into a bundle that is shown (title, summary, table) and exported as PDF or CSV or printed.
// Choosing another kind changes nothing shown until "Generate"; a new range applies at once and,
// once something was generated, generates again.
class ReportBuilderScreen : public QWidget {
    Q_OBJECT
public:
    enum class ExportKind { csv, pdf, print };
    enum Area { loadingArea, resultArea, placeholderArea };

    ReportBuilderScreen(const FrameHolders& frame, ReportsProvider* engine, QWidget* parent = nullptr);

    ReportType reportType() const { return _type; }
    const std::optional<ReportBundle>& bundle() const { return _bundle; }
    bool generated() const { return _generated; }

    // Reloads the engine and builds the bundle of the chosen kind.
    QCoro::Task<void> generate();
    // Exports the last bundle, once the generations under way are done, with the period of its rows.
    QCoro::Task<void> exportAs(ExportKind kind);
    bool isGenerating() const;
    // A range picked in the control.
    void pickRange(const DateRange& range);

    QComboBox* kindBox() const { return _kind; }
    DateRangeFilter* rangeFilter() const { return _rangeFilter; }
    QPushButton* generateButton() const { return _generateButton; }
    QPushButton* exportButton(ExportKind kind) const;
    QStackedWidget* area() const { return _area; }
    ListTableView* table() const { return _table; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void open();
    void showState();
    void showBundle();
    // Lets go of the report shown, before the next is made (hidden meanwhile).
    void letGoOfResult();
    QWidget* buildControls();
    QWidget* buildResult();

    QPointer<ReportsProvider> _engine;
    ReportType _type = ReportType::sales;
    std::optional<ReportBundle> _bundle;
    bool _generated = false;
    // The generations under way: the result waits for them, and so do the exports.
    QList<QFuture<void>> _generations;

    QBoxLayout* _controlsRow = nullptr;
    QComboBox* _kind = nullptr;
    DateRangeFilter* _rangeFilter = nullptr;
    QPushButton* _generateButton = nullptr;
    QStackedWidget* _area = nullptr;
    QLabel* _resultTitle = nullptr;
    QLabel* _resultSummary = nullptr;
    QList<QPushButton*> _exportButtons;
    QStackedWidget* _resultBody = nullptr;
    ListTableView* _table = nullptr;
    ReportBundleModel* _model = nullptr;
};
