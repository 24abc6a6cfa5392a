/*
 * Maps key combinations to intents and supplies the texts that describe them. A key press goes
 * through intentFor, which normalises it and looks it up in the binding table. The log texts and
 * the guide lines are separate lists that are not derived from the bindings, so changing a key
 * means changing all three.
 */
#include "core/shell/app_shortcuts.h"

namespace {

QKeyCombination ctrl(Qt::Key key) {
    return QKeyCombination(Qt::ControlModifier, key);
}

QKeyCombination plain(Qt::Key key) {
    return QKeyCombination(Qt::NoModifier, key);
}

} // namespace

// Returns a new list on each call. No combination occurs twice, so the order does not affect which
// intent a key gives.
QList<ShortcutBinding> AppShortcuts::getShortcuts() {
    return {
        {plain(Qt::Key_Escape), AppIntent::clearCart},  {plain(Qt::Key_F1), AppIntent::newSale},
        {plain(Qt::Key_F2), AppIntent::selectCustomer}, {plain(Qt::Key_F3), AppIntent::search},
        {plain(Qt::Key_F10), AppIntent::checkout},      {plain(Qt::Key_Return), AppIntent::confirm},
        {ctrl(Qt::Key_Return), AppIntent::checkout},    {plain(Qt::Key_Backspace), AppIntent::removeLastItem},
        {plain(Qt::Key_Delete), AppIntent::deleteItem}, {ctrl(Qt::Key_K), AppIntent::openCalculator},
        {ctrl(Qt::Key_S), AppIntent::startShift},       {ctrl(Qt::Key_1), AppIntent::easyLoad},
        {ctrl(Qt::Key_2), AppIntent::packageLoad},      {ctrl(Qt::Key_3), AppIntent::digitalCashIn},
        {ctrl(Qt::Key_4), AppIntent::digitalCashOut},   {ctrl(Qt::Key_5), AppIntent::bagService},
        {ctrl(Qt::Key_6), AppIntent::deliveryService},  {ctrl(Qt::Key_7), AppIntent::installationService},
        {ctrl(Qt::Key_8), AppIntent::repairService},
    };
}

std::optional<AppIntent> AppShortcuts::intentFor(QKeyCombination pressed) {
    Qt::Key key = pressed.key();
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter. The bindings list only
    // Key_Return, so the keypad key is folded into it before the search.
    if (key == Qt::Key_Enter) {
        key = Qt::Key_Return;
    }
    // Qt marks keypad keys with KeypadModifier, which would spoil the exact comparison below. Ctrl
    // with the keypad's Enter arrives as Key_Enter with Control and Keypad, becomes Key_Return
    // with Control, and so gives checkout.
    const Qt::KeyboardModifiers modifiers = pressed.keyboardModifiers() & ~Qt::KeypadModifier;
    // Kept from the first call on, so the list is not rebuilt for every key press.
    static const QList<ShortcutBinding> bindings = getShortcuts();
    for (const ShortcutBinding& binding : bindings) {
        // The modifiers must be equal, not merely included: Ctrl+Shift+K matches nothing, and
        // Return gives confirm while Ctrl+Return gives checkout.
        if (binding.keys.key() == key && binding.keys.keyboardModifiers() == modifiers) {
            return binding.intent;
        }
    }
    return std::nullopt;
}

QString AppShortcuts::logLine(AppIntent intent) {
    struct LogText {
        AppIntent intent;
        const char* key;
        const char* label;
    };
    // One row for each intent, not for each combination, which is why the checkout row names both
    // of its keys in one text. A new intent needs a row here as well.
    static constexpr LogText texts[] = {
        {AppIntent::clearCart, "ESC", "Clear All Items"},
        {AppIntent::newSale, "F1", "New Sale"},
        {AppIntent::selectCustomer, "F2", "Select Customer"},
        {AppIntent::search, "F3", "Focus Search"},
        {AppIntent::checkout, "F10 / Ctrl+Enter", "Checkout"},
        {AppIntent::confirm, "Enter", "Confirm / Add Item"},
        {AppIntent::removeLastItem, "Backspace", "Remove Last Item"},
        {AppIntent::deleteItem, "Delete", "Remove Selected Item"},
        {AppIntent::openCalculator, "Ctrl+K", "Open Calculator"},
        {AppIntent::startShift, "Ctrl+S", "Start Shift"},
        {AppIntent::easyLoad, "Ctrl+1", "Easy Load"},
        {AppIntent::packageLoad, "Ctrl+2", "Package Load"},
        {AppIntent::digitalCashIn, "Ctrl+3", "Digital Cash In"},
        {AppIntent::digitalCashOut, "Ctrl+4", "Digital Cash Out"},
        {AppIntent::bagService, "Ctrl+5", "Bag Service"},
        {AppIntent::deliveryService, "Ctrl+6", "Delivery Service"},
        {AppIntent::installationService, "Ctrl+7", "Installation Service"},
        {AppIntent::repairService, "Ctrl+8", "Repair Service"},
    };
    for (const LogText& text : texts) {
        if (text.intent == intent) {
            // For newSale this gives "[F1] → New Sale". Key and label are read as Latin-1, so
            // other characters in the table would come out wrong; the arrow is safe in its UTF-16
            // literal.
            return QStringLiteral("[") + QLatin1String(text.key) + QStringLiteral("] → ") +
                   QLatin1String(text.label);
        }
    }
    // Reached only by an intent without a row above.
    return QString();
}

// These labels are shorter than those of the log lines, and checkout takes two lines here, one for
// each of its combinations.
QList<ShortcutGuideEntry> AppShortcuts::guideEntries() {
    const auto entry = [](const char* key, const char* description) {
        return ShortcutGuideEntry{QString::fromLatin1(key), QString::fromLatin1(description)};
    };
    return {
        entry("F1", "New Sale"),        entry("F2", "Customer"),      entry("F3", "Search"),
        entry("F10", "Checkout"),       entry("Enter", "Confirm"),    entry("Ctrl+Enter", "Checkout"),
        entry("Backspace", "Remove"),   entry("Delete", "Delete"),    entry("Ctrl+K", "Calculator"),
        entry("Ctrl+S", "Start Shift"), entry("Ctrl+1", "Easy Load"), entry("Ctrl+2", "Package"),
        entry("Ctrl+3", "Cash In"),     entry("Ctrl+4", "Cash Out"),  entry("Ctrl+5", "Bag"),
        entry("Ctrl+6", "Delivery"),    entry("Ctrl+7", "Install"),   entry("Ctrl+8", "Repair"),
    };
}
