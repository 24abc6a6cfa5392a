#pragma once

#include "models/generated_barcode.h"

#include <QDialog>

class BarcodeCardDelegate;
class QListView;

// The preview of one label row: its quantity of cards (none below 1), left to right and wrapped,
// 16 px apart. A click outside it closes it.
class BarcodePreviewDialog : public QDialog {
    Q_OBJECT
public:
    BarcodePreviewDialog(const GeneratedBarcode& row, bool showCompanyName, bool showProductName, bool showPrice,
                         QWidget* parent = nullptr);

    int cardCount() const;
    QListView* cardList() const { return _cards; }
    BarcodeCardDelegate* cardDelegate() const { return _delegate; }

private:
    QListView* _cards;
    BarcodeCardDelegate* _delegate;
};
