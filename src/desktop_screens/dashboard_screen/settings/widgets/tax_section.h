#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class QComboBox;
class QLineEdit;
class SettingsProvider;
class SwitchRow;

// The card of money and tax: currency, where its symbol stands, the default tax percentage, whether
// tax is charged and how totals are rounded. The words are stored in English as shown. The card shows
// the edit copy as the page shows it (SettingsChoices::shown: "PKR", "Before Amount", "0.0", tax off
// and "No Rounding" while none is stored) whenever the holder notifies; the percentage as "5.0" or
// "12.5". Its changes go into the edit copy as long as no restore has replaced the copy since the
// card was made. "Save Section" (off while any settings save runs) stores what the card shows, and
// warns of a percentage outside 0 to 100 instead of saving it. The success toast and the saved
// callback follow a successful save only.
class TaxSection : public QWidget {
    Q_OBJECT
public:
    explicit TaxSection(SettingsProvider& settings, std::function<void()> onSaved = {},
                        QWidget* parent = nullptr);

    QCoro::Task<void> save();

    // Typed text as a percentage: text that is not a number (an empty field too) counts as 0.
    static double percentOf(const QString& text);
    // A percentage with at least one digit after the point: 5 gives "5.0", 12.5 "12.5".
    static QString percentText(double percent);

private:
    void refresh();

    QPointer<SettingsProvider> _settings;
    std::function<void()> _onSaved;
    // The holder's restoresTaken as the card was made.
    int _restoresTaken = 0;
    QComboBox* _currency = nullptr;
    QComboBox* _position = nullptr;
    QLineEdit* _percent = nullptr;
    SwitchRow* _enableTax = nullptr;
    QComboBox* _rounding = nullptr;
    BusyButton* _save = nullptr;
};
