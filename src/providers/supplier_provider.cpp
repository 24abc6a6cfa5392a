#include "providers/supplier_provider.h"

#include "core/shell/app_error.h"
#include "services/csv_import_service.h"
#include "providers/synced_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_supplier_service.h"
#include "services/server_side_services/remote_supplier_service.h"

#include <QDebug>
#include <QPointer>

namespace {
const QChar supplierKeySeparator(0x1F);

LocalSupplierService& supplierStore() {
    return LocalSupplierService::instance();
}

QCoro::Task<void> deleteSupplierOnServer(qint64 serverId, QString token) {
    co_await RemoteSupplierService::deleteSupplier(serverId, token);
}

// The pulled suppliers whose deletion is not queued here.
QList<Supplier> pulledSuppliersToKeep(const QList<Supplier>& pulled) {
    const QSet<qint64> deleted = SyncedRows::queuedDeletions(QString::fromLatin1(SupplierProvider::entity));
    QList<Supplier> kept;
    for (const Supplier& supplier : pulled) {
        if (!supplier.serverId || !deleted.contains(*supplier.serverId)) {
            kept.append(supplier);
        }
    }
    return kept;
}
} // namespace

SupplierProvider::SupplierProvider(QObject* parent)
    : SearchableListState(parent) {}

void SupplierProvider::init() {
    supplierStore().init();
}

QString SupplierProvider::searchKeyOf(const Supplier& supplier) {
    QString key = supplier.firstName.toLower();
    key += supplierKeySeparator;
    key += supplier.lastName.toLower();
    if (supplier.email) {
        key += supplierKeySeparator;
        key += supplier.email->toLower();
    }
    return key;
}

QCoro::Task<void> SupplierProvider::loadSuppliers() {
    QPointer<SupplierProvider> self(this);
    _isLoading = true;
    emit changed();
    try {
        QList<Supplier> list = supplierStore().getAllSuppliers();
        if (!list.isEmpty()) {
            qInfo().noquote() << "✅ Loaded suppliers from local DB";
        } else {
            try {
                const std::optional<QString> token = co_await SyncedRows::tokenWhenOnline();
                if (!self) {
                    co_return;
                }
                if (token) {
                    const QList<Supplier> answer = co_await RemoteSupplierService::getSuppliers(*token);
                    if (!self) {
                        co_return;
                    }
                    const QList<Supplier> pulled = pulledSuppliersToKeep(answer);
                    if (!pulled.isEmpty()) {
                        supplierStore().insertFullSuppliers(pulled);
                    }
                    list = supplierStore().getAllSuppliers();
                }
            } catch (const std::exception& error) {
                if (!self) {
                    co_return;
                }
                qWarning().noquote() << "❌ Supplier fetch failed: " + AppError::messageOf(error);
                list = _suppliers;
            }
        }
        QStringList keys;
        keys.reserve(list.size());
        for (const Supplier& supplier : list) {
            keys.append(searchKeyOf(supplier));
        }
        _suppliers = std::move(list);
        _searchKeys = std::move(keys);
        filterSuppliers();
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        // The store could not be read: the lists stay as they were.
        _errorMessage = QStringLiteral("Failed to load suppliers: ") + AppError::messageOf(error);
    }
    _isLoading = false;
    emit changed();
}

void SupplierProvider::filterSuppliers() {
    const QString query = searchText();
    const QString lowered = query.toLower();
    const QString status = filter();
    const bool anyStatus = status == QLatin1String("All");
    const bool active = status == QLatin1String("Active");
    const bool knownStatus = anyStatus || active || status == QLatin1String("Inactive");
    QList<Supplier> passing;
    if (knownStatus) {
        for (qsizetype i = 0; i < _suppliers.size(); ++i) {
            const Supplier& supplier = _suppliers.at(i);
            if (!anyStatus && supplier.status != active) {
                continue;
            }
            // The phone is matched as typed, without case folding.
            if (!query.isEmpty() && !_searchKeys.at(i).contains(lowered) && !supplier.phone.contains(query)) {
                continue;
            }
            passing.append(supplier);
        }
    }
    _filtered = passing.size() == _suppliers.size() ? _suppliers : passing;
    emit changed();
}

void SupplierProvider::setSearchQuery(const QString& text) {
    keepSearchText(text);
    filterSuppliers();
}

void SupplierProvider::setSelectedStatus(const QString& status) {
    keepFilter(status);
    filterSuppliers();
}

bool SupplierProvider::emailExists(const QString& email) {
    return supplierStore().emailExists(email);
}

QCoro::Task<bool> SupplierProvider::addSupplier(Supplier supplier) {
    QPointer<SupplierProvider> self(this);
    _errorMessage.reset();
    std::optional<Supplier> stored;
    try {
        // An empty e-mail is stored as none, which any number of suppliers share.
        const bool blankEmail = !supplier.email || supplier.email->isEmpty();
        if (!blankEmail && supplierStore().emailExists(*supplier.email)) {
            _errorMessage = QStringLiteral("Email already registered");
            emit changed();
            co_return false;
        }
        supplier.id.reset();
        supplier.serverId.reset();
        const qint64 id = supplierStore().addSupplier(supplier);
        stored = supplierStore().getSupplierById(id);
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to add supplier: ") + AppError::messageOf(error);
        emit changed();
        co_return false;
    }
    const std::optional<QString> token = co_await SyncedRows::tokenWhenOnline();
    if (!self) {
        co_return true;
    }
    if (token && stored) {
        co_await sendCreate(*stored, *token, QStringLiteral("⚠️ Supplier sync failed: "));
        if (!self) {
            co_return true;
        }
    }
    co_await loadSuppliers();
    co_return true;
}

QCoro::Task<bool> SupplierProvider::updateSupplier(Supplier supplier) {
    QPointer<SupplierProvider> self(this);
    _errorMessage.reset();
    std::optional<Supplier> written;
    try {
        supplierStore().updateSupplier(supplier);
        if (supplier.id) {
            written = supplierStore().getSupplierById(*supplier.id);
        }
    } catch (const std::exception& error) {
        const QString text = AppError::messageOf(error);
        qWarning().noquote() << text;
        _errorMessage = QStringLiteral("Failed to update supplier: ") + text;
        emit changed();
        co_return false;
    }
    // The stored row is what is sent: it holds every field, the e-mail included.
    if (written && written->serverId && !_sending.contains(*written->id)) {
        const std::optional<QString> token = co_await SyncedRows::tokenWhenOnline();
        if (!self) {
            co_return true;
        }
        if (token && !_sending.contains(*written->id)) {
            co_await sendUpdate(*written, *token, QStringLiteral("⚠️ Supplier update sync failed: "));
            if (!self) {
                co_return true;
            }
        }
    }
    co_await loadSuppliers();
    co_return true;
}

QCoro::Task<bool> SupplierProvider::deleteSupplier(qint64 id) {
    QPointer<SupplierProvider> self(this);
    _errorMessage.reset();
    const std::optional<QString> failure = co_await SyncedRows::deleteRow(
        this, QString::fromLatin1(entity),
        [id]() -> std::optional<qint64> {
            const std::optional<Supplier> stored = supplierStore().getSupplierById(id);
            return stored ? stored->serverId : std::nullopt;
        },
        &deleteSupplierOnServer, [id] { supplierStore().deleteSupplier(id); });
    if (!self) {
        co_return true;
    }
    if (failure) {
        _errorMessage = QStringLiteral("Failed to delete supplier: ") + *failure;
        emit changed();
        co_return false;
    }
    co_await loadSuppliers();
    co_return true;
}

QCoro::Task<void> SupplierProvider::sendCreate(Supplier row, QString token, QString failurePrefix) {
    QPointer<SupplierProvider> self(this);
    const qint64 id = *row.id;
    _sending.insert(id);
    try {
        const QJsonObject answer = co_await RemoteSupplierService::createSupplier(row, token);
        if (!self) {
            co_return;
        }
        const qint64 serverId = SyncedRows::createdServerId(answer);
        if (supplierStore().markSyncedIfUnchanged(row, serverId) == LocalSupplierService::SyncMark::gone) {
            // Deleted here while the server was creating it: the server's copy goes too.
            LocalPendingDeleteService::instance().add(QString::fromLatin1(entity), serverId);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << failurePrefix + AppError::messageOf(error);
    }
    if (self) {
        _sending.remove(id);
    }
}

QCoro::Task<void> SupplierProvider::sendUpdate(Supplier row, QString token, QString failurePrefix) {
    QPointer<SupplierProvider> self(this);
    const qint64 id = *row.id;
    _sending.insert(id);
    try {
        co_await RemoteSupplierService::updateSupplier(row.copyWith(row.serverId), token);
        if (!self) {
            co_return;
        }
        supplierStore().markSyncedIfUnchanged(row);
    } catch (const std::exception& error) {
        qWarning().noquote() << failurePrefix + AppError::messageOf(error);
    }
    if (self) {
        _sending.remove(id);
    }
}

QCoro::Task<CsvImportResult> SupplierProvider::importSuppliersFromCsv() {
    return CsvImportService::instance().importSuppliersFromCsv();
}

QCoro::Task<SyncReport> SupplierProvider::syncUnsyncedSuppliers() {
    return SyncedRows::pushOnce(this, _push, [this] { return pushUnsynced(); });
}

QCoro::Task<SyncReport> SupplierProvider::pushUnsynced() {
    QPointer<SupplierProvider> self(this);
    SyncReport report;
    const std::optional<QString> token = co_await SyncedRows::tokenWhenOnline();
    if (!self) {
        co_return report;
    }
    if (!token) {
        report.pending = supplierStore().countUnsyncedSuppliers();
        co_return report;
    }
    report.online = true;
    for (const Supplier& row : supplierStore().getUnsyncedSuppliers()) {
        if (!row.id || _sending.contains(*row.id)) {
            continue;
        }
        const QString prefix =
            QStringLiteral("❌ Sync failed for ") + row.email.value_or(QString()) + QStringLiteral(": ");
        if (row.serverId) {
            co_await sendUpdate(row, *token, prefix);
        } else {
            co_await sendCreate(row, *token, prefix);
        }
        if (!self) {
            co_return report;
        }
    }
    report.pending = supplierStore().countUnsyncedSuppliers();
    co_return report;
}
