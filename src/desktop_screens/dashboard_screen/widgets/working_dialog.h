#pragma once

#include <QDialog>

// A modal note that work is under way ("Importing..."): a turning ring and the text. Neither a click
// outside nor Escape closes it; the work that opened it calls finish().
class WorkingDialog : public QDialog {
    Q_OBJECT
public:
    WorkingDialog(const QString& text, QWidget* parent = nullptr);

    void finish();

    void reject() override;

private:
    bool _finished = false;
};
