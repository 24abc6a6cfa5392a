#pragma once

#include <QPushButton>

class ProgressRing;

// A button that, while its work runs, is disabled and shows a small turning ring instead of its text.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRing();

    ProgressRing* _ring;
    QString _text;
    bool _busy = false;
};
