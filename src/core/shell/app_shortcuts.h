#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <optional>

// What a shortcut key asks for, in the order the actions are built.
enum class AppIntent {
    newSale,
    checkout,
    confirm,
    deleteItem,
    removeLastItem,
    selectCustomer,
    clearCart,
    openCalculator,
    startShift,
    search,
    easyLoad,
    packageLoad,
    digitalCashIn,
    digitalCashOut,
    bagService,
    deliveryService,
    installationService,
    repairService,
};

struct ShortcutBinding {
    QKeyCombination keys;
    AppIntent intent;
};

// One line of the shortcut guide.
struct ShortcutGuideEntry {
    QString keyLabel;
    QString description;
};

// The keyboard shortcuts of the whole program: which key combination gives which intent.
class AppShortcuts {
public:
    // The 19 combinations in table order (F10 and Ctrl+Enter both give checkout).
    static QList<ShortcutBinding> getShortcuts();

    // The intent of a pressed combination. Only exactly the listed keys fire (Shift+F1 gives nothing);
    // the keypad's Enter counts as Enter and the keypad flag is not a modifier.
    static std::optional<AppIntent> intentFor(QKeyCombination pressed);

    // "[" key "] → " label, the debug line an intent's action writes.
    static QString logLine(AppIntent intent);

    // The 18 lines of the shortcut guide, in order (Esc is not listed).
    static QList<ShortcutGuideEntry> guideEntries();

    static constexpr int intentCount = 18;
};
