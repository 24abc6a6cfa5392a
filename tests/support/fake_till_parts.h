#pragma once

#include "core/shell/pos_shortcut_targets.h"

#include <QObject>
#include <QStringList>

// Till parts that only write down what the shortcuts asked of them; they register while they live, as
// the real till screen and header do, the screen answering for its order panel.
class FakeTillParts : public QObject,
                      public PosScreenTarget,
                      public PosOrderListTarget,
                      public PosHeaderTarget {
public:
    FakeTillParts() {
        PosShortcutTargets::attachScreen(this, this);
        PosShortcutTargets::attachHeader(this, this);
    }

    void focusSearch() override { calls << QStringLiteral("focusSearch"); }
    PosOrderListTarget* orderPanel() override { return this; }
    void placeOrder() override { calls << QStringLiteral("placeOrder"); }
    void showCustomerSelectionDialog() override { calls << QStringLiteral("selectCustomer"); }
    void openServiceDialogWithMode(ServiceMode mode) override {
        calls << QStringLiteral("service:%1").arg(static_cast<int>(mode));
    }
    void openCalculatorShortcut() override { calls << QStringLiteral("calculator"); }
    void openShiftDialogShortcut() override { calls << QStringLiteral("shift"); }

    QStringList calls;
};
