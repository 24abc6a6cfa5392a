#pragma once

#include <QWidget>

// A screen without side menu and header that is not built yet (the till, the attendance register):
// a slim bar with the logo, the screen's title and a way out, and a card that says plainly that the
// screen is not available yet. A screen pushed on top offers "Back"; a home screen offers "Logout".
class StandalonePlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    enum class Exit { back, logout };

    // title is English; icon names the line icon of the card.
    StandalonePlaceholderScreen(const QString& title, const QString& icon, Exit exit,
                                QWidget* parent = nullptr);
};
