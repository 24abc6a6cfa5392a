#pragma once

#include <QWidget>

// A management screen that is not built yet: the side menu with the screen's label, the header, and
// a card that says plainly that the screen is not available yet.
class ManagementPlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    // sideMenuLabel and title are English; icon names the line icon of the card.
    ManagementPlaceholderScreen(const QString& sideMenuLabel, const QString& title, const QString& icon,
                                QWidget* parent = nullptr);
};
