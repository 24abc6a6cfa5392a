#pragma once

#include "models/csv_import_result.h"

#include <QDialog>

class QListView;
class QPushButton;

// "Import Result": the numbers of a product import (total, imported, failed), the failure that
// ended it early when one did (with how far the file got), and, when rows were refused, their errors
// in a scrolling list. "Close" accepts the dialog.
class ImportResultDialog : public QDialog {
    Q_OBJECT
public:
    ImportResultDialog(const CsvImportResult& result, QWidget* parent, const QString& failure = {});

    QPushButton* closeButton() const { return _close; }
    QListView* errorList() const { return _errors; }

private:
    QPushButton* _close;
    QListView* _errors = nullptr;
};
