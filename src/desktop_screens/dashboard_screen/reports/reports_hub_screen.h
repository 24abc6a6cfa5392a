#pragma once

#include <QList>
#include <QWidget>

struct FrameHolders;
class ReportCardGrid;
class ReportHubCard;

// The reports module's landing screen: the banner that opens the report builder and the eight
// reports' cards in three sections. A card opens its report's route, so the navigation guard applies
// and going back returns here. It holds no state and loads nothing.
class ReportsHubScreen : public QWidget {
    Q_OBJECT
public:
    ReportsHubScreen(const FrameHolders& frame, QWidget* parent = nullptr);

    ReportHubCard* builderBanner() const { return _banner; }
    const QList<ReportCardGrid*>& sections() const { return _sections; }

private:
    void open(const QString& route);

    ReportHubCard* _banner = nullptr;
    QList<ReportCardGrid*> _sections;
};
