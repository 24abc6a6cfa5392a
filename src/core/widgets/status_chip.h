#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// A rounded chip of an icon and a bold word in one colour on a light tint of it: Online / Offline,
// Shift Active / No Active Shift. Sizes are in pixels (callers scale them).
class StatusChip : public QFrame {
    Q_OBJECT
public:
    explicit StatusChip(const QString& objectName, QWidget* parent = nullptr);

    // good: green on a green tint, else red on a red tint.
    void setState(const QString& iconName, const QString& text, bool good);
    void setSizes(int height, int iconSize, int textPixels, int sidePadding);

    QString text() const;
    bool isGood() const { return _good; }

private:
    void _restyle();

    QLabel* _icon;
    QLabel* _text;
    QString _iconName;
    bool _good = true;
    int _height = 36;
    int _iconSize = 16;
    int _textPixels = 13;
    int _sidePadding = 12;
};
