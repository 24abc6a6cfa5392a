#pragma once

#include <QDialog>

// Lists the till's keyboard shortcuts, three to a row; its texts are shown as written in every
// language. Both close controls only close it.
class ShortcutGuideDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutGuideDialog(QWidget* parent = nullptr);

    // Shown inside its parent's window (InWindowDialog): the keyboard stays with the till's window.
    void open() override;
};
