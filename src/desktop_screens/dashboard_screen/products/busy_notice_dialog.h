#pragma once

#include <QDialog>

// A modal notice with a turning ring and one line ("Preparing your CSV file..."), shown while work
// runs. Neither a click outside nor Escape closes it; finish() does.
class BusyNoticeDialog : public QDialog {
    Q_OBJECT
public:
    BusyNoticeDialog(const QString& text, QWidget* parent);

    void finish();
    void reject() override;

private:
    bool _finished = false;
};
