#pragma once

#include <QWidget>

// The outer wrapper of the page area. On the desktop the pages work offline, so the gate shows the
// page area unchanged; it is the place where an offline notice would stand.
class OfflineGate : public QWidget {
    Q_OBJECT
public:
    explicit OfflineGate(QWidget* pageArea, QWidget* parent = nullptr);

    QWidget* pageArea() const { return _pageArea; }

private:
    QWidget* _pageArea;
};
