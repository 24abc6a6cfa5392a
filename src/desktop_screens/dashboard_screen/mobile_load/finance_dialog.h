#pragma once

#include <QDialog>

class BusyButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The frame the mobile load dialogs share: a header with the title, its line and a round close
// control (×), the dialog's own content, and "Cancel" with the save button (tick icon) at the bottom
// right. The texts arrive as the dialog shows them (translated or not, as each dialog decides).
// While a save runs the save button is busy and disabled, so that a second press stores nothing.
class FinanceDialog : public QDialog {
    Q_OBJECT
public:
    FinanceDialog(QWidget* parent, const QString& title, const QString& subtitle, double designWidth);

    QVBoxLayout* content() const { return _content; }
    QToolButton* closeButton() const { return _close; }
    QPushButton* cancelButton() const { return _cancel; }
    BusyButton* saveButton() const { return _save; }
    QLabel* titleLabel() const { return _title; }

    // A caption over a field (the caption's buddy), as one column for the dialog's own layouts.
    QVBoxLayout* labelledColumn(const QString& label, QWidget* field);
    // A labelled text field (with a grey note under it when given) in the grid's cell; answers the
    // field. numeric: the field is for numbers (its input method is told so).
    QLineEdit* addField(QGridLayout* grid, int row, int column, const QString& label, const QString& hint,
                        const QString& objectName, bool numeric = false, const QString& note = QString());
    // The bottom row; call once, after the content.
    void addButtons(const QString& cancelText, const QString& saveText);

    // Marks the save as running (the button busy and disabled) or done.
    void setSaving(bool saving);

private:
    QLabel* _title;
    QVBoxLayout* _column;
    QVBoxLayout* _content;
    QToolButton* _close;
    QPushButton* _cancel = nullptr;
    BusyButton* _save = nullptr;
};
