#pragma once

#include "models/generated_barcode.h"
#include "providers/sync/synced_list_base.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

struct FrameHolders;
class BarcodeProvider;
class BarcodeTableModel;
class ListPage;
class ListTableView;
class QPushButton;
class SettingsProvider;
class UserProvider;

// The generated barcode labels ("Print Barcode"): every label row with its sync state, a preview of
// a row's cards, the label sheet of all rows as a PDF in Downloads, and deleting rows after asking.
// Opening it loads the rows and pushes the unsent ones; "Sync" pushes, reloads and says what is
// still pending. The rows and the sheet's settings live in the barcode state, which lets the rows go
// when the screen closes.
class PrintBarcodeScreen : public QWidget {
    Q_OBJECT
public:
    PrintBarcodeScreen(const FrameHolders& frame, BarcodeProvider& barcodes, QWidget* parent = nullptr);

    enum class Area { loading, empty, table };
    // What the label area shows: the progress ring, "No barcodes generated yet" or the table.
    Area area() const;
    ListTableView* table() const { return _table; }
    BarcodeTableModel* tableModel() const { return _model; }
    QPushButton* syncButton() const { return _syncButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> _open();
    QCoro::Task<void> _sync();
    QCoro::Task<void> _downloadPDF();
    void _printBarcodes();
    QCoro::Task<void> _deleteBarcode(GeneratedBarcode row);
    void _showSingleBarcodePreview(const GeneratedBarcode& row);
    void _onAction(int row, const QString& action);
    // Follows the state: the area shown and whether the bin is offered.
    void _refresh();

    QPointer<BarcodeProvider> _barcodes;
    QPointer<UserProvider> _users;
    QPointer<SettingsProvider> _settings;
    ListPage* _page = nullptr;
    ListTableView* _table = nullptr;
    BarcodeTableModel* _model = nullptr;
    QPushButton* _syncButton = nullptr;
    bool _opened = false;
    std::optional<SyncedListBase::InUse> _shown;
};
