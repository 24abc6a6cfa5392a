#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

class ProgressRing;
class QLabel;

// A button of an icon, a label and a small key badge beside it ("F10", "Ctrl+S"). While busy it is
// disabled and shows a turning ring instead of the icon, the busy text instead of the label and no
// badge. Clicks land on the button itself, whatever part of it is pressed.
class BadgeButton : public QPushButton {
    Q_OBJECT
public:
    BadgeButton(const QString& iconName, const QString& text, const QString& badge, QWidget* parent = nullptr);

    // Colours of the icon, the label and the badge's text and fill.
    void setColours(const QColor& icon, const QColor& text, const QColor& badgeText, const QColor& badgeFill);
    // Sizes in pixels (callers scale them): icon edge, label and badge font sizes.
    void setSizes(int iconSize, int textPixels, int badgePixels);
    void setBusy(bool busy, const QString& busyText = QString());
    // Whether the key badge shows (a narrow bar leaves it out); a busy button never shows it.
    void setBadgeShown(bool shown);
    bool isBusy() const { return _busy; }

    QString labelText() const;
    QString badgeText() const;
    bool showsBadge() const;
    bool showsSpinner() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void _paintIcon();
    void _showBadge();
    void _restyle();

    QString _iconName;
    QString _text;
    QLabel* _icon;
    ProgressRing* _ring;
    QLabel* _label;
    QLabel* _badge;
    QColor _iconColour;
    QColor _textColour;
    QColor _badgeText;
    QColor _badgeFill;
    int _iconSize = 18;
    int _textPixels = 14;
    int _badgePixels = 10;
    bool _busy = false;
    bool _badgeShown = true;
};
