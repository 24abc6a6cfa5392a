#pragma once

#include "models/category.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class ToggleSwitch;

// The dialog that adds a category or edits one: its name and its active switch. It only collects;
// the categories screen saves when "Add Category" or "Update Category" is pressed and closes the
// dialog once the save succeeded.
class CategoryDialog : public QDialog {
    Q_OBJECT
public:
    // Without a category it adds (name empty, active); with one it edits it.
    explicit CategoryDialog(const std::optional<Category>& editing, QWidget* parent = nullptr);

    const std::optional<Category>& editing() const { return _editing; }
    QString nameText() const;
    bool isActive() const;

    QLineEdit* nameField() const { return _name; }
    ToggleSwitch* statusSwitch() const { return _status; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }

    // "Category *": the translated text and a red star.
    static QString requiredLabel(const QString& text);

signals:
    void confirmed();

private:
    std::optional<Category> _editing;
    QLineEdit* _name;
    ToggleSwitch* _status;
    QPushButton* _confirm;
    QPushButton* _cancel;
    QPushButton* _close;
};
