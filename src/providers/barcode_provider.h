#pragma once

#include "models/generated_barcode.h"
#include "models/product.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class SettingsProvider;

// The barcode labels of the products: the label rows in memory for the print barcode screen, the
// settings of the label sheet, and the company name new labels carry (the last non-blank name of
// the saved settings; "Store" until there is one). Labels are made when a product is created or its
// barcode changes, and for every product without one when the products screen opens. Rows are
// stored first and sent when the computer is online and signed in, pushChunkSize per request, each
// filed under the server's id of its product; a row waits while its product has none. A push reads
// its rows a request at a time, and notes them under their keys in short slices with the window's
// turn between two, so that a backlog of thousands never holds the window for long.
//
// The rows are a SyncedList: one push runs at a time, and a push asked for meanwhile joins it (the
// running one goes round once more for what is still unsent). No operation raises but init (a database that
// cannot be opened) and the pushes (a failure before their first request); failures are logged, and a failed
// load is kept in error().
class BarcodeProvider : public QObject {
    Q_OBJECT
public:
    // Label rows per request of a push.
    static constexpr int pushChunkSize = 500;
    // Products labelled in one transaction by generateForProductsBulk.
    static constexpr int labelPieceSize = 500;
    static constexpr const char* defaultCompanyName = "Store";
    // The word of label deletions in the queue of deletions the server has not received.
    static constexpr const char* pendingDeleteEntity = "barcode";

    explicit BarcodeProvider(SettingsProvider* settings, QObject* parent = nullptr);

    // Takes the settings holder again, reads the company name from it and notifies. The root calls it
    // every time the settings holder notifies.
    void updateSettings(SettingsProvider* settings);

    // Opens the store, reads the company name and loads the rows.
    QCoro::Task<void> init();
    // Reads the company name and notifies.
    void loadCompanyName();
    // Replaces barcodes() by the stored rows, newest first; a failure keeps the rows and sets error().
    QCoro::Task<void> loadBarcodesFromDB();
    // Stores one label of the stored product with the value exactly as given, sends it at once when
    // possible and puts it in barcodes().
    QCoro::Task<void> generateForProduct(Product product, QString barcodeValue);
    // Stores a label, its value the SKU, for each stored product that has none, then pushes, and
    // reloads the rows while a screen shows them. The labels go in pieces of labelPieceSize products,
    // each its own transaction: the products of a piece are found on the database reader, so the
    // window turns between two pieces, and a product added meanwhile is met by a later piece.
    // Nothing is stored, sent or reloaded when every product has a label. Answers false when labels
    // could not be made (the cause is logged): the pieces stored before the one that failed stay
    // (labelsGiven) and are pushed and reloaded all the same, that one stores nothing, and no later
    // one is tried. One labelling
    // runs at a time: a call while it runs joins it (it looks once more for products without a
    // label, and answers true whatever the running one's outcome). While a restore runs (which brings
    // the shop's labels, and refuses writes) it answers true and the labels are given once the
    // restore has ended, also when the restore begins between two pieces (those stored before it are
    // shown at once, and sent once it has ended); a failure then is told by labelsNotGiven().
    QCoro::Task<bool> generateForProductsBulk();
    // How many labels the running or last labelling stored; after a failure, those of the pieces
    // before the one that failed.
    int labelsGiven() const { return _labelsGiven; }
    // Deletes the row here and on the server: at once when online and signed in, else through the
    // queue of deletions for the next synchronisation. The row leaves barcodes() in place. False when
    // no row has the id or the store fails.
    QCoro::Task<bool> deleteBarcode(qint64 id);
    // Sends every unsent row whose product the server knows; the rows sent show their new badges. An
    // unsent row of a product deleted here is dropped from the table and the list, never sent.
    QCoro::Task<void> syncUnsyncedBarcodes();

    // The product's newest label; nothing when it has none. Raises the store's failure.
    static std::optional<GeneratedBarcode> latestLabelOf(qint64 productId);
    // The label sheet of every row of barcodes(), with the sheet's settings, saved as a PDF in the
    // Downloads folder: its path, or nothing when it could not be made. Raises the store's failure.
    QCoro::Task<std::optional<QString>> saveLabelSheet();

    const QList<GeneratedBarcode>& barcodes() const { return _rows->rows(); }
    // The rows of barcodes() the server does not have yet.
    int unsyncedCount() const;
    bool isLoading() const { return _rows->isLoading(); }
    const std::optional<QString>& error() const { return _rows->error(); }
    QString companyName() const { return _companyName; }
    SettingsProvider* settingsProvider() const;
    bool isPushing() const { return _rows->isPushing(); }
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

    // The label sheet's settings; fixed for the run.
    QString paperSize() const { return _paperSize; }
    int labelsPerRow() const { return _labelsPerRow; }
    bool showCompanyName() const { return _showCompanyName; }
    bool showProductName() const { return _showProductName; }
    bool showPrice() const { return _showPrice; }

signals:
    void changed();
    // barcodes() was replaced as a whole (a load; a row written here patches its own place, as
    // syncedRows() tells).
    void barcodesReset();
    // The row at this position of barcodes() was removed.
    void barcodeRemoved(int index);
    // A push ended (those waiting for it go on).
    void pushFinished();
    // The labels that waited for a restore could not be given after it.
    void labelsNotGiven();

private:
    void _loadCompanyName();
    GeneratedBarcode _labelFor(const Product& product, const QString& barcodeValue) const;
    // Whether the labels of new products wait for a running restore; they are then given once it
    // has ended (asked once however many waited).
    bool _labelsWaitForRestore();
    QCoro::Task<void> _labelAfterRestore();
    // One labelling of the products without a label, a piece at a time; whatever ends it, the labels
    // it stored are pushed and, while a screen shows them, the rows read again. Raises its failure
    // after that.
    QCoro::Task<void> _labelRound();
    // Stores the pieces until none is left, a restore begins or one fails (raised); adds to given the
    // labels stored.
    QCoro::Task<void> _labelPieces(int* given);

    QPointer<SettingsProvider> _settings;
    SyncedList<GeneratedBarcode>* _rows;
    SerialRun* _labelRun;
    QString _companyName = QString::fromLatin1(defaultCompanyName);
    bool _labelsAfterRestore = false;
    int _labelsGiven = 0;

    const QString _paperSize = QStringLiteral("A4");
    const int _labelsPerRow = 3;
    const bool _showCompanyName = true;
    const bool _showProductName = true;
    const bool _showPrice = true;
};
