#pragma once

#include <QObject>

class QApplication;

// A scroll wheel turned over a drop-down or a number box the user has not clicked into scrolls the
// page around it instead of changing the field. Without this, scrolling a long form with the
// pointer resting on a field picked a different printer or currency without anyone noticing, and
// the next "Save" stored it.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
