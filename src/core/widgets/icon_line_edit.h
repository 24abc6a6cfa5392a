#pragma once

#include <QLineEdit>

class QAction;

// A text field with an icon at its end. A password field hides its characters as "•" and its icon
// is an eye that shows or hides them.
class IconLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Plain, Password };

    IconLineEdit(const QString& hint, const QString& iconName, QWidget* parent = nullptr);
    static IconLineEdit* password(const QString& hint, QWidget* parent = nullptr);

    bool isRevealed() const { return echoMode() == QLineEdit::Normal; }
    void setRevealed(bool revealed);
    QAction* iconAction() const { return _iconAction; }

private:
    Kind _kind = Kind::Plain;
    QAction* _iconAction;
};
