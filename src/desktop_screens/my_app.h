#pragma once

#include <QWidget>

class AppNavigator;
class AppProviders;
class SettingsProvider;
class ShortcutDispatcher;
class SyncTrigger;

// The root of the program: the window that provides every state holder, places the keyboard
// shortcuts above everything, follows the window's size with the design scale and the interface
// language with the fonts, and shows the pages of all routes inside the offline gate and the
// synchronisation trigger, always left to right. The first page is the splash.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* title = "Vazurir POS";
    // The smallest window the program can be made.
    static constexpr int minimumWidth = 800;
    static constexpr int minimumHeight = 600;

    // The settings holder is the one start-up made; the root lends it to the screens.
    explicit MyApp(SettingsProvider* settingsProvider, QWidget* parent = nullptr);
    ~MyApp() override;

    AppProviders& providers() const { return *_providers; }
    AppNavigator& navigator() const { return *_navigator; }
    SyncTrigger& syncTrigger() const { return *_syncTrigger; }

    // Opens the first page ("splash"). Start-up calls it once the window exists.
    void start();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void languageChanged();

    AppProviders* _providers;
    AppNavigator* _navigator;
    SyncTrigger* _syncTrigger;
    // The page area (the offline gate and all inside it).
    QWidget* _pageArea;
    ShortcutDispatcher* _shortcuts;
};
