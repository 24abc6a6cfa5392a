#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class BusyButton;
class QComboBox;
class QPlainTextEdit;
class SettingsProvider;
class SwitchRow;

// The card of receipts and printing: the printer type (which chooses the receipt's layout), what the
// receipt prints (logo, address, phone, tax breakdown; a switch whose data is missing shows its flag
// greyed and takes no clicks) and the footer message. It shows the edit copy as the page shows it
// (SettingsChoices::shown: "80mm Thermal", the switches on and the thank-you line while none is
// stored) whenever the holder notifies. Its changes go into the edit copy as long as no restore has
// replaced the copy since the card was made. "Save Section" stores what the card shows; the success
// toast and the saved callback follow a successful save only.
class ReceiptSection : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptSection(SettingsProvider& settings, std::function<void()> onSaved = {},
                            QWidget* parent = nullptr);

    QCoro::Task<void> save();

private:
    void refresh();

    QPointer<SettingsProvider> _settings;
    std::function<void()> _onSaved;
    // The holder's restoresTaken as the card was made.
    int _restoresTaken = 0;
    QComboBox* _printer = nullptr;
    SwitchRow* _showLogo = nullptr;
    SwitchRow* _showAddress = nullptr;
    SwitchRow* _showPhone = nullptr;
    SwitchRow* _showTaxBreakdown = nullptr;
    QPlainTextEdit* _footer = nullptr;
    BusyButton* _save = nullptr;
};
