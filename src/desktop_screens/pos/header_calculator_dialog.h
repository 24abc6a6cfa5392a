#pragma once

#include "core/widgets/overlay_dialog.h"

#include <QHash>

class HeaderCalculator;
class QLabel;
class QPushButton;

// The till header's pop-up calculator: the display line over a grid of twenty keys. The keys work
// on the header's calculator, which outlives the dialog; nothing reads a result outside it, and the
// keyboard does not type into it (Esc closes it). It opens inside its parent's window: an Esc typed
// right after Ctrl+K closes it, and the keys typed right after it closes reach the till.
class HeaderCalculatorDialog : public OverlayDialog {
    Q_OBJECT
public:
    HeaderCalculatorDialog(HeaderCalculator& calculator, QWidget* parent = nullptr);

    QLabel* displayLabel() const { return _display; }
    // The key with this label, or nothing.
    QPushButton* key(const QString& label) const { return _keys.value(label); }
    // Shows the calculator's display again.
    void refresh();

private:
    HeaderCalculator& _calculator;
    QLabel* _display;
    QHash<QString, QPushButton*> _keys;
};
