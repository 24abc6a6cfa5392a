#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The account's password asked inside a screen or a dialog: a hidden field, a "Sign In" button (Enter
// in the field does the same) and a line for the reason of a refusal. It only collects the password;
// whoever shows it checks it.
class PasswordPrompt : public QWidget {
    Q_OBJECT
public:
    explicit PasswordPrompt(QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    QPushButton* button() const { return _button; }
    QString errorText() const;

    // While busy nothing can be typed or sent.
    void setBusy(bool busy);
    // Empties the field and shows why (nothing shown for an empty text).
    void showRefusal(const QString& text);

signals:
    void submitted(const QString& password);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();

    QLineEdit* _field;
    QPushButton* _button;
    QLabel* _error;
};
