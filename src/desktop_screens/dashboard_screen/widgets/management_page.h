#pragma once

#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"

#include <QWidget>

class QColor;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class Header;
class SideMenu;

// The frame of every management screen: the side menu at the left with the screen's own label, the
// header across the top, and below it the screen's content on the page background, with a heading
// (and the screen's buttons at the right end of it). Screens add their content to body().
class ManagementPage : public QWidget {
    Q_OBJECT
public:
    // sideMenuLabel is the English label that decides which menu entry is highlighted; the heading
    // and its line arrive translated (an empty line shows none).
    ManagementPage(const FrameHolders& holders, const QString& sideMenuLabel, const QString& heading,
                   const QString& line = QString(), QWidget* parent = nullptr);

    SideMenu* sideMenu() const { return _sideMenu; }
    Header* header() const { return _header; }
    QVBoxLayout* body() const { return _body; }
    // Puts a control (a button) at the right end of the heading, after those added before.
    void addHeadingAction(QWidget* action);
    // Puts a button there: its text (as given: translate it first), object name, look ("primary",
    // "success"; empty for a plain one) and icon in the colour given, with a pointing hand.
    QPushButton* addHeadingButton(const QString& text, const QString& name, const QString& variant,
                                  const QString& icon, const QColor& iconColour);
    // Puts a bar under the scrolling content, across its width, that stays in view (a form's footer).
    void addFooter(QWidget* footer);

private:
    SideMenu* _sideMenu;
    Header* _header;
    QVBoxLayout* _right;
    QVBoxLayout* _body;
    QHBoxLayout* _headingRow;
};
