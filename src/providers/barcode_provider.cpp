#include "providers/barcode_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/iso_date_time.h"
#include "core/values/server_id.h"
#include "providers/settings_provider.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/local_barcode_service.h"
#include "services/local_pending_delete_service.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_barcode_service.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <vector>

namespace {

LocalBarcodeService& labelStore() {
    return LocalBarcodeService::instance();
}

// The table of the labels, under which their creates keep their keys.
constexpr const char* labelTable = "generated_barcodes";

// Rows of a push whose keys are noted in one commit.
constexpr qsizetype noteSliceSize = 100;

// Where what a label's create sent keeps the server id of its product.
const QString sentProductKey = QStringLiteral("serverProductId");

// The label rows as a synchronised list. Labels are only created on the server, in bulk, each filed
// under the server's id of its product: a row waits while its product has none, and an unsent row of
// a product deleted here is dropped, never sent. They are never pulled or changed; a deleted one goes
// through the queue of deletions when the server cannot take it at once. A new label, a deletion and
// the labels a push sent patch their own rows; a load reads the table on the database reader's thread.
class LabelRows final : public SyncedList<GeneratedBarcode> {
public:
    explicit LabelRows(QObject* parent)
        : SyncedList({QString::fromLatin1(BarcodeProvider::pendingDeleteEntity), QStringLiteral("Barcode"),
                      QStringLiteral("barcode"), QStringLiteral("barcodes"), QString::fromLatin1(labelTable)},
                     parent) {}

protected:
    bool tableEmpty() override { return labelStore().getAllBarcodes().isEmpty(); }
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return labelStore().readAllBarcodes(db);
        };
    }
    std::optional<GeneratedBarcode> readOne(qint64 id) override { return labelStore().getBarcodeById(id); }
    QList<GeneratedBarcode> readUnsent() override { return labelStore().getUnsyncedBarcodes(); }
    // A push reads the rows it can send a chunk at a time: the thousands a labelling of a large
    // catalogue makes are never read, noted and marked in one turn of the interface thread.
    QList<GeneratedBarcode> readUnsentPage(std::optional<qint64> afterId) override {
        return labelStore().getUnsentBarcodesToSend(afterId.value_or(0), BarcodeProvider::pushChunkSize);
    }
    qint64 storeNew(GeneratedBarcode& label) override { return labelStore().addBarcode(label); }
    void deleteHere(qint64 id) override { labelStore().deleteBarcode(id); }
    std::optional<QString> missingRow(qint64 id) const override {
        return QStringLiteral("No barcode has the id %1").arg(id);
    }
    bool markSent(const GeneratedBarcode& sent, std::optional<qint64> serverId) override {
        if (!serverId) {
            return false;
        }
        return labelStore().markSynced({{*sent.id, *serverId}}).isEmpty();
    }

    bool pullsWhenEmpty() const override { return false; }
    // Every label goes through sendLabels, in bulk.
    QCoro::Task<QJsonObject> createOnServer(GeneratedBarcode row, QString token) override {
        Q_UNUSED(row);
        Q_UNUSED(token);
        throw AppError(QStringLiteral("barcodes are sent in bulk"));
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        co_await RemoteBarcodeService::deleteBarcode(serverId, token);
    }
    QCoro::Task<QJsonObject> createAgainOfDeleted(IdempotencyKey::Unanswered create, QString token) override {
        BarcodeUpload upload{GeneratedBarcode::fromMap(create.sent.toVariantMap()),
                             ServerId::read(create.sent.value(sentProductKey))};
        upload.barcode.id = create.localId;
        const QList<BarcodeUpload> one{upload};
        const QList<qint64> ids = co_await RemoteBarcodeService::bulkCreateBarcodes(one, token);
        QJsonObject answer;
        if (!ids.isEmpty()) {
            answer.insert(QStringLiteral("id"), ids.first());
        }
        co_return answer;
    }

    QCoro::Task<void> sendRows(QList<GeneratedBarcode> rows, QString token, QList<qint64>* sent) override {
        if (rows.isEmpty()) {
            co_return;
        }
        QSet<qint64> wanted;
        qint64 first = *rows.constFirst().id;
        qint64 last = first;
        for (const GeneratedBarcode& row : rows) {
            wanted.insert(*row.id);
            first = std::min(first, *row.id);
            last = std::max(last, *row.id);
        }
        // As stored now: a row sent or deleted since the list was read is left out.
        QList<UnsentBarcode> ready;
        for (const UnsentBarcode& row : labelStore().getUnsentBarcodesWithProductsBetween(first, last)) {
            if (wanted.contains(*row.barcode.id)) {
                ready.append(row);
            }
        }
        co_await sendLabels(ready, token, sent);
    }
    QCoro::Task<SendOutcome> sendRow(GeneratedBarcode row, QString token) override {
        QPointer<SyncedListBase> self(this);
        QList<qint64> sent;
        co_await sendLabels(labelStore().getUnsentBarcodesWithProducts(*row.id), token, &sent);
        if (!self) {
            co_return SendOutcome::holderGone;
        }
        co_return sent.isEmpty() ? SendOutcome::unsent : SendOutcome::sent;
    }

    QString loadFailurePrefix() const override { return QStringLiteral("Load failed: "); }
    QString writeFailurePrefix(const char* verb) const override {
        return qstrcmp(verb, "delete") == 0 ? QStringLiteral("Delete error: ")
                                            : QStringLiteral("generateForProduct error: ");
    }
    QString pushFailureLabel() const override { return QStringLiteral("Sync failed: "); }

private:
    static CreateRule ruleOf(const GeneratedBarcode& label) {
        return CreateRule(QString::fromLatin1(labelTable), *label.id, label.generatedAt);
    }

    // The unsent rows of products deleted here: never sent, they are deleted here in one commit and
    // leave the list. (One whose create went without an answer before is withdrawn from the server
    // through its key by the next push.) Answers the rows that are left.
    QList<UnsentBarcode> dropRowsOfDeletedProducts(const QList<UnsentBarcode>& rows) {
        QList<UnsentBarcode> kept;
        QList<qint64> dropped;
        {
            NestedTransaction unit(DatabaseService::db());
            for (const UnsentBarcode& row : rows) {
                if (row.productExists) {
                    kept.append(row);
                } else {
                    labelStore().deleteBarcode(*row.barcode.id);
                    dropped.append(*row.barcode.id);
                }
            }
            unit.commit();
        }
        for (const qint64 id : dropped) {
            qInfo().noquote() << QStringLiteral("Barcode %1 not sent: its product was deleted here").arg(id);
            patch(id);
        }
        return kept;
    }

    // Sends the rows whose product the server knows, chunk by chunk, and stores each answer by
    // position (a row deleted here meanwhile has its new server copy queued for deletion); the rows of
    // products deleted here are dropped. Raises at the first chunk that fails or is answered with
    // fewer ids than rows; the chunks before it stay synced. The rows each chunk stored as synced are
    // appended to sent at once, so that their badges show even when a later chunk fails.
    QCoro::Task<void> sendLabels(QList<UnsentBarcode> rows, QString token, QList<qint64>* sent) {
        QPointer<SyncedListBase> self(this);
        QList<BarcodeUpload> ready;
        std::vector<std::unique_ptr<Flight>> flights;
        const QList<UnsentBarcode> kept = dropRowsOfDeletedProducts(rows);
        for (const UnsentBarcode& row : kept) {
            if (!row.productServerId) {
                continue; // its product is not on the server yet
            }
            ready.append({row.barcode, row.productServerId});
            flights.push_back(std::make_unique<Flight>(this, *row.barcode.id));
        }
        // What goes under each key kept, a slice of rows to a commit, with the window's turn between
        // two slices: a chunk's keys take longer than a turn of the window should.
        for (qsizetype from = 0; from < ready.size(); from += noteSliceSize) {
            if (from > 0) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                if (!self) {
                    co_return;
                }
            }
            NestedTransaction noted(DatabaseService::db());
            for (const BarcodeUpload& upload : ready.mid(from, noteSliceSize)) {
                // Kept while its answer is not in: a label deleted before it is withdrawn from the server.
                QJsonObject sent = QJsonObject::fromVariantMap(upload.barcode.toMap());
                sent.insert(sentProductKey, upload.serverProductId ? QJsonValue(*upload.serverProductId)
                                                                   : QJsonValue(QJsonValue::Null));
                ruleOf(upload.barcode).content(sent);
            }
            noted.commit();
        }
        for (qsizetype start = 0; start < ready.size(); start += BarcodeProvider::pushChunkSize) {
            const QList<BarcodeUpload> chunk = ready.mid(start, BarcodeProvider::pushChunkSize);
            QList<qint64> ids;
            try {
                ids = co_await RemoteBarcodeService::bulkCreateBarcodes(chunk, token);
            } catch (const std::exception& error) {
                if (self) {
                    // A refused chunk: each of its rows goes under a new key next.
                    QList<CreateRule> rules;
                    for (const BarcodeUpload& upload : chunk) {
                        rules.append(ruleOf(upload.barcode));
                    }
                    CreateRule::failedTogether(rules, error);
                }
                throw;
            }
            // The chunk's rows marked, their keys let go and the orphans queued in one commit.
            QList<std::pair<qint64, qint64>> answered;
            {
                NestedTransaction marked(DatabaseService::db());
                for (qsizetype i = 0; i < chunk.size() && i < ids.size(); ++i) {
                    answered.append({*chunk.at(i).barcode.id, ids.at(i)});
                    ruleOf(chunk.at(i).barcode).confirmed();
                }
                for (const qint64 orphan : labelStore().markSynced(answered)) {
                    LocalPendingDeleteService::instance().add(
                        QString::fromLatin1(BarcodeProvider::pendingDeleteEntity), orphan);
                }
                marked.commit();
            }
            for (const std::pair<qint64, qint64>& stored : answered) {
                sent->append(stored.first);
            }
            if (ids.size() < chunk.size()) {
                throw AppError(QStringLiteral("The server answered %1 ids for %2 barcodes")
                                   .arg(ids.size())
                                   .arg(chunk.size()));
            }
            if (!self) {
                co_return;
            }
        }
    }
};

} // namespace

BarcodeProvider::BarcodeProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _rows(new LabelRows(this))
    , _labelRun(new SerialRun(this)) {
    connect(_rows, &SyncedListBase::changed, this, &BarcodeProvider::changed);
    connect(_rows, &SyncedListBase::rowsReplaced, this, &BarcodeProvider::barcodesReset);
    connect(_rows, &SyncedListBase::rowPatched, this, [this](SyncedListBase::Patch patch, int position) {
        if (patch == SyncedListBase::Patch::removed) {
            emit barcodeRemoved(position);
        }
    });
    connect(_rows, &SyncedListBase::pushFinished, this, &BarcodeProvider::pushFinished);
}

SettingsProvider* BarcodeProvider::settingsProvider() const {
    return _settings;
}

void BarcodeProvider::updateSettings(SettingsProvider* settings) {
    _settings = settings;
    _loadCompanyName();
    emit changed();
}

void BarcodeProvider::_loadCompanyName() {
    if (!_settings || !_settings->settings() || !_settings->settings()->companyName) {
        return;
    }
    const QString name = _settings->settings()->companyName->trimmed();
    if (!name.isEmpty()) {
        _companyName = name;
    }
}

void BarcodeProvider::loadCompanyName() {
    _loadCompanyName();
    emit changed();
}

QCoro::Task<void> BarcodeProvider::init() {
    labelStore().init();
    _loadCompanyName();
    co_await loadBarcodesFromDB();
}

QCoro::Task<void> BarcodeProvider::loadBarcodesFromDB() {
    co_await _rows->load();
}

int BarcodeProvider::unsyncedCount() const {
    return static_cast<int>(std::count_if(barcodes().cbegin(), barcodes().cend(),
                                          [](const GeneratedBarcode& row) { return row.isSynced == 0; }));
}

GeneratedBarcode BarcodeProvider::_labelFor(const Product& product, const QString& barcodeValue) const {
    GeneratedBarcode label;
    label.productId = *product.id;
    label.productName = product.name;
    label.sku = product.sku;
    label.barcodeValue = barcodeValue;
    label.barcodeFormat = QStringLiteral("Code128");
    label.price = product.salePrice;
    label.companyName = _companyName;
    label.sequenceNumber = QDateTime::currentMSecsSinceEpoch();
    label.quantity = 1;
    label.paperSize = QStringLiteral("A4");
    label.generatedAt = IsoDateTime::now();
    label.isSynced = 0;
    return label;
}

QCoro::Task<void> BarcodeProvider::generateForProduct(Product product, QString barcodeValue) {
    try {
        labelStore().init();
        _loadCompanyName();
        if (!product.id) {
            throw AppError(QStringLiteral("The product has no local id"));
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "generateForProduct error: " + AppError::messageOf(error);
        co_return;
    }
    const GeneratedBarcode label = _labelFor(product, barcodeValue);
    co_await _rows->add(label);
}

bool BarcodeProvider::_labelsWaitForRestore() {
    if (!RestoreGate::restoring()) {
        return false;
    }
    if (!_labelsAfterRestore) {
        _labelsAfterRestore = true;
        qInfo().noquote() << "Labels of new products are given when the restore has ended";
        RestoreGate::afterRestore(this, [this] {
            _labelsAfterRestore = false;
            DetachedTask::start(_labelAfterRestore(), QStringLiteral("Labels after the restore"));
        });
    }
    return true;
}

QCoro::Task<void> BarcodeProvider::_labelAfterRestore() {
    QPointer<BarcodeProvider> self(this);
    const bool labelled = co_await generateForProductsBulk();
    if (self && !labelled) {
        emit labelsNotGiven();
    }
}

QCoro::Task<bool> BarcodeProvider::generateForProductsBulk() {
    if (_labelsWaitForRestore()) {
        co_return true;
    }
    if (!_labelRun->isRunning()) {
        _labelsGiven = 0;
    }
    try {
        // One labelling at a time: one asked for meanwhile (the products screen opened while the
        // labelling after a restore reads) joins it, and its round finds the products labelled.
        co_await _labelRun->run([this] { return _labelRound(); });
    } catch (const std::exception& error) {
        qWarning().noquote() << "Bulk barcode error: " + AppError::messageOf(error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> BarcodeProvider::_labelRound() {
    QPointer<BarcodeProvider> self(this);
    labelStore().init();
    int given = 0;
    std::exception_ptr failure;
    try {
        co_await _labelPieces(&given);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever ended the labelling (its end, a failed piece, a restore begun meanwhile), the labels
    // stored are sent and shown; the push waits for a restore's end by itself.
    if (self && given > 0) {
        co_await _rows->push();
        if (self && _rows->inUse()) {
            co_await loadBarcodesFromDB();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> BarcodeProvider::_labelPieces(int* given) {
    QPointer<BarcodeProvider> self(this);
    qint64 after = 0;
    // A piece at a time, each its own commit: the products of a piece are looked for on the database
    // reader, their labels stored here, and the window gets its turn before the next piece. A product
    // added meanwhile is met by a later piece.
    for (;;) {
        const QList<Product> piece =
            co_await DatabaseReader::read<QList<Product>>([after](SQLite::Database& db) {
                return labelStore().readProductsWithoutLabel(db, after, labelPieceSize);
            });
        // A restore begun meanwhile: the labels still to give wait for it (those given stay).
        if (!self || _labelsWaitForRestore() || piece.isEmpty()) {
            co_return;
        }
        _loadCompanyName();
        QList<GeneratedBarcode> rows;
        rows.reserve(piece.size());
        for (const Product& product : piece) {
            rows.append(_labelFor(product, product.sku));
        }
        const int stored = labelStore().addLabelsOfUnlabelled(rows);
        *given += stored;
        _labelsGiven += stored;
        after = *piece.constLast().id;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self) {
            co_return;
        }
    }
}

QCoro::Task<bool> BarcodeProvider::deleteBarcode(qint64 id) {
    return _rows->remove(id);
}

QCoro::Task<void> BarcodeProvider::syncUnsyncedBarcodes() {
    co_await _rows->push();
}

std::optional<GeneratedBarcode> BarcodeProvider::latestLabelOf(qint64 productId) {
    LocalBarcodeService::instance().init();
    return LocalBarcodeService::instance().getLatestBarcodeForProduct(productId);
}

QCoro::Task<std::optional<QString>> BarcodeProvider::saveLabelSheet() {
    LocalBarcodeService::instance().init();
    return LocalBarcodeService::instance().generateBarcodePDF(barcodes(), _labelsPerRow, _paperSize,
                                                              _showPrice, _showProductName, _showCompanyName);
}
