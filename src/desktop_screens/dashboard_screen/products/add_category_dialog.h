#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Add Category": one name. "Add" closes the dialog with the trimmed name and does nothing while it
// is blank; "Cancel" and a click outside close it with nothing.
class AddCategoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddCategoryDialog(QWidget* parent);

    QString name() const;
    QLineEdit* nameField() const { return _name; }
    QPushButton* addButton() const { return _add; }

private:
    QLineEdit* _name;
    QPushButton* _add;
};
