#include "providers/barcode_provider.h"

#include "core/app_error.h"
#include "core/iso_date_time.h"
#include "core/network_helper.h"
#include "core/token_store.h"
#include "providers/push_slot.h"
#include "providers/settings_provider.h"
#include "services/local_barcode_service.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"
#include "services/server_side_services/remote_barcode_service.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QMetaObject>
#include <algorithm>

namespace {

LocalBarcodeService& labelStore() {
    return LocalBarcodeService::instance();
}

QCoro::Task<void> removeLabelOnServer(qint64 serverId, QString token) {
    co_await RemoteBarcodeService::deleteBarcode(serverId, token);
}

// Sends the rows whose product the server knows (a row of a product that is gone goes with a null
// product), chunk by chunk, and stores each answer by position. A row sent and deleted here
// meanwhile has its new server copy queued for deletion. Raises at the first chunk that fails or is
// answered with fewer ids than rows; the chunks before it stay synced.
QCoro::Task<void> sendLabelRows(QList<UnsentBarcode> rows, QString token) {
    QList<BarcodeUpload> ready;
    for (const UnsentBarcode& row : rows) {
        if (row.productExists && !row.productServerId) {
            continue; // its product is not on the server yet
        }
        ready.append({row.barcode, row.productExists ? row.productServerId : std::nullopt});
    }
    for (qsizetype start = 0; start < ready.size(); start += BarcodeProvider::pushChunkSize) {
        const QList<BarcodeUpload> chunk = ready.mid(start, BarcodeProvider::pushChunkSize);
        const QList<qint64> ids = co_await RemoteBarcodeService::bulkCreateBarcodes(chunk, token);
        QList<std::pair<qint64, qint64>> answered;
        for (qsizetype i = 0; i < chunk.size() && i < ids.size(); ++i) {
            answered.append({*chunk.at(i).barcode.id, ids.at(i)});
        }
        for (const qint64 orphan : labelStore().markSynced(answered)) {
            LocalPendingDeleteService::instance().add(QString::fromLatin1(BarcodeProvider::pendingDeleteEntity),
                                                      orphan);
        }
        if (ids.size() < chunk.size()) {
            throw AppError(QStringLiteral("The server answered %1 ids for %2 barcodes").arg(ids.size()).arg(chunk.size()));
        }
    }
}

} // namespace

BarcodeProvider::BarcodeProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {}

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
    _isLoading = true;
    emit changed();
    try {
        labelStore().init();
        _barcodes = labelStore().getAllBarcodes();
        emit barcodesReset();
    } catch (const std::exception& error) {
        _error = QStringLiteral("Load failed: ") + AppError::messageOf(error);
    }
    _isLoading = false;
    emit changed();
    co_return;
}

int BarcodeProvider::unsyncedCount() const {
    return static_cast<int>(std::count_if(_barcodes.cbegin(), _barcodes.cend(),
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

QCoro::Task<bool> BarcodeProvider::_waitForOtherPush() {
    QPointer<BarcodeProvider> self(this);
    while (self && self->_pushRunning) {
        co_await qCoro(this, &BarcodeProvider::pushFinished);
    }
    co_return !self.isNull();
}

QCoro::Task<void> BarcodeProvider::generateForProduct(Product product, QString barcodeValue) {
    QPointer<BarcodeProvider> self(this);
    qint64 rowId = 0;
    try {
        labelStore().init();
        _loadCompanyName();
        if (!product.id) {
            throw AppError(QStringLiteral("The product has no local id"));
        }
        rowId = labelStore().addBarcode(_labelFor(product, barcodeValue));
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ generateForProduct error: " + AppError::messageOf(error);
        co_return;
    }

    try {
        const std::optional<QString> token = co_await NetworkHelper::syncToken();
        if (!self) {
            co_return;
        }
        if (token) {
            const bool stillHere = co_await _waitForOtherPush();
            if (!stillHere) {
                co_return;
            }
            const PushSlot slot(this, &BarcodeProvider::_pushRunning);
            // A push that ran meanwhile may have sent the row already.
            co_await sendLabelRows(labelStore().getUnsentBarcodesWithProducts(rowId), *token);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Barcode sync failed: " + AppError::messageOf(error);
    }
    if (!self) {
        co_return;
    }
    co_await loadBarcodesFromDB();
}

QCoro::Task<void> BarcodeProvider::generateForProductsBulk(QList<Product> products) {
    QPointer<BarcodeProvider> self(this);
    try {
        labelStore().init();
        _loadCompanyName();
        const QSet<qint64> labelled = labelStore().getLabelledProductIds();
        QList<GeneratedBarcode> rows;
        for (const Product& product : products) {
            if (!product.id) {
                throw AppError(QStringLiteral("A product has no local id"));
            }
            if (!labelled.contains(*product.id)) {
                rows.append(_labelFor(product, product.sku));
            }
        }
        if (rows.isEmpty()) {
            co_return;
        }
        labelStore().addBarcodes(rows);
        co_await _trySync();
        if (!self) {
            co_return;
        }
        co_await loadBarcodesFromDB();
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Bulk barcode error: " + AppError::messageOf(error);
    }
}

QCoro::Task<bool> BarcodeProvider::deleteBarcode(qint64 id) {
    QPointer<BarcodeProvider> self(this);
    try {
        const std::optional<GeneratedBarcode> row = labelStore().getBarcodeById(id);
        if (!row) {
            throw AppError(QStringLiteral("No barcode has the id %1").arg(id));
        }
        const std::optional<QString> token = co_await NetworkHelper::syncToken();
        if (!self) {
            co_return false;
        }
        const std::optional<qint64> serverId = row->serverId;
        co_await PendingDeleteRule::deleteRow(
            QString::fromLatin1(pendingDeleteEntity), serverId, token,
            [serverId](QString bearer) { return removeLabelOnServer(serverId.value_or(0), bearer); },
            [id] { labelStore().deleteBarcode(id); });
        if (!self) {
            co_return true;
        }
        for (qsizetype index = 0; index < _barcodes.size(); ++index) {
            if (_barcodes.at(index).id == id) {
                _barcodes.removeAt(index);
                emit barcodeRemoved(static_cast<int>(index));
                break;
            }
        }
        emit changed();
        co_return true;
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Delete error: " + AppError::messageOf(error);
        co_return false;
    }
}

QCoro::Task<void> BarcodeProvider::syncUnsyncedBarcodes() {
    co_await _trySync();
}

QCoro::Task<void> BarcodeProvider::_trySync() {
    QPointer<BarcodeProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self || !token) {
        co_return;
    }
    const bool stillHere = co_await _waitForOtherPush();
    if (!stillHere) {
        co_return;
    }
    const PushSlot slot(this, &BarcodeProvider::_pushRunning);
    const QList<UnsentBarcode> rows = labelStore().getUnsentBarcodesWithProducts();
    if (rows.isEmpty()) {
        co_return;
    }
    try {
        co_await sendLabelRows(rows, *token);
        if (!self) {
            co_return;
        }
        co_await loadBarcodesFromDB();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Sync failed: " + AppError::messageOf(error);
    }
}

std::optional<GeneratedBarcode> BarcodeProvider::latestLabelOf(qint64 productId) {
    LocalBarcodeService::instance().init();
    return LocalBarcodeService::instance().getLatestBarcodeForProduct(productId);
}

QCoro::Task<std::optional<QString>> BarcodeProvider::saveLabelSheet() {
    LocalBarcodeService::instance().init();
    return LocalBarcodeService::instance().generateBarcodePDF(_barcodes, _labelsPerRow, _paperSize,
                                                              _showPrice, _showProductName, _showCompanyName);
}
