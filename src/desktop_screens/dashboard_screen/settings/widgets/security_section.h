#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class SettingsProvider;

// The card of the shop's POS PIN: whether one is set, and the button that sets or changes it with
// the PIN pad: the current PIN first when one is set, then the new one twice. A wrong current PIN
// counts towards the PIN lock's limit of wrong PINs, and while the lock makes PINs wait, none is asked
// here either. The success toast and the saved callback follow a successful save only.
class SecuritySection : public QWidget {
    Q_OBJECT
public:
    explicit SecuritySection(SettingsProvider& settings, std::function<void()> onSaved = {},
                             QWidget* parent = nullptr);

    QCoro::Task<void> changePin();

signals:
    // A PIN flow has ended, whatever its outcome.
    void pinFlowEnded();

private:
    void refresh();
    QCoro::Task<void> runPinFlow();

    QPointer<SettingsProvider> _settings;
    std::function<void()> _onSaved;
    // The holder's restoresTaken as the card was made.
    int _restoresTaken = 0;
    QLabel* _statusIcon = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _button = nullptr;
    bool _hadPin = false;
    bool _shownOnce = false;
};
