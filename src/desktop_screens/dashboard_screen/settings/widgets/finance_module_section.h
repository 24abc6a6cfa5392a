#pragma once

#include <QPointer>
#include <QWidget>

class SettingsProvider;
class SwitchRow;

// The switch of the finance module (mobile load, wallet cash-in and cash-out): it shows the settings
// holder's switch and stores a change at once.
class FinanceModuleSection : public QWidget {
    Q_OBJECT
public:
    explicit FinanceModuleSection(SettingsProvider& settings, QWidget* parent = nullptr);

private:
    void refresh();

    QPointer<SettingsProvider> _settings;
    SwitchRow* _row;
};
