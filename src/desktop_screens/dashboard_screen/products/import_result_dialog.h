#pragma once

#include "models/csv_import_result.h"

#include <QDialog>

class QListView;
class QPushButton;

// "Import Result": the numbers of a product import (total, imported, failed) and, when rows were
// refused, their errors in a scrolling list. "Close" accepts the dialog.
class ImportResultDialog : public QDialog {
    Q_OBJECT
public:
    ImportResultDialog(const CsvImportResult& result, QWidget* parent);

    QPushButton* closeButton() const { return _close; }
    QListView* errorList() const { return _errors; }

private:
    QPushButton* _close;
    QListView* _errors = nullptr;
};
