#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class BusyButton;
class QComboBox;
class QPlainTextEdit;
class SettingsProvider;
class SwitchRow;

// The card of receipts and printing: the printer type (which chooses the receipt's layout), what the
// receipt prints (logo, address, phone, tax breakdown; a switch whose data is missing is greyed and
// off; a flag never stored shows on, as it prints) and the footer message. It follows the edit copy whenever
// the holder notifies. When the edit copy has no printer type yet, the card gives it "80mm Thermal" once,
// after the frame it was shown in, so the wizard counts a printer without the drop-down being touched. "Save
// Section" stores the card, each usable switch as it shows; the success toast and the saved callback follow a
// successful save only.
class ReceiptSection : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptSection(SettingsProvider& settings, std::function<void()> onSaved = {},
                            QWidget* parent = nullptr);

    QCoro::Task<void> save();

    // The drop-down's words, stored and shown as they are.
    static const QStringList& printerTypes();

private:
    void refresh();

    QPointer<SettingsProvider> _settings;
    std::function<void()> _onSaved;
    QComboBox* _printer = nullptr;
    SwitchRow* _showLogo = nullptr;
    SwitchRow* _showAddress = nullptr;
    SwitchRow* _showPhone = nullptr;
    SwitchRow* _showTaxBreakdown = nullptr;
    QPlainTextEdit* _footer = nullptr;
    BusyButton* _save = nullptr;
    bool _printerDefaultApplied = false;
};
