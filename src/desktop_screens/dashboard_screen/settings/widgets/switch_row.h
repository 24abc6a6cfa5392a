#pragma once

#include <QFrame>

class QLabel;
class ToggleSwitch;

// A settings line with a switch at its right: an optional icon, the title and an optional line under
// it. A row that is not available (its data is missing) shows its value greyed on a light grey
// ground and takes no clicks.
class SwitchRow : public QFrame {
    Q_OBJECT
public:
    // The texts arrive translated; icon is an AppIcons name, or empty for none.
    SwitchRow(const QString& objectName, const QString& title, const QString& line = QString(),
              const QString& icon = QString(), QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return _toggle; }
    // Shows the value without reporting it as a change; an unavailable row shows it greyed.
    void showValue(bool on, bool available = true);
    bool isOn() const;
    bool isAvailable() const { return _available; }

signals:
    // The user flipped the switch.
    void flipped(bool on);

private:
    void restyle();

    ToggleSwitch* _toggle;
    QLabel* _title;
    bool _available = true;
};
