#include "providers/supplier_provider.h"

#include "core/shell/app_error.h"
#include "services/csv_import_service.h"
#include "services/local_supplier_service.h"
#include "services/server_side_services/remote_supplier_service.h"

#include <QDebug>

namespace {
const QChar supplierKeySeparator(0x1F);

// The text in lower case, changed in place: the letters A to Z by themselves, any text beyond ASCII
// by QString::toLower. Lowering goes letter by letter, so a part lowered here and the rest there
// come out as the whole lowered there.
QString loweredInPlace(QString text) {
    char16_t* letters = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t letter = letters[i];
        if (letter >= 0x80) {
            return std::move(text).toLower();
        }
        if (letter >= u'A' && letter <= u'Z') {
            letters[i] = static_cast<char16_t>(letter + (u'a' - u'A'));
        }
    }
    return text;
}

LocalSupplierService& supplierStore() {
    return LocalSupplierService::instance();
}

// The suppliers table as a synchronised list: a failed first-run pull is only logged.
class SupplierRows final : public SyncedList<Supplier, SupplierProvider::Rows> {
public:
    explicit SupplierRows(QObject* parent)
        : SyncedList({QString::fromLatin1(SupplierProvider::entity), QStringLiteral("Supplier"),
                      QStringLiteral("supplier"), QStringLiteral("suppliers"), QStringLiteral("suppliers")},
                     parent) {}

protected:
    bool tableEmpty() override { return supplierStore().countSuppliers() == 0; }
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return SupplierProvider::Rows::of(supplierStore().readAllSuppliers(db));
        };
    }
    std::optional<Supplier> readOne(qint64 id) override { return supplierStore().getSupplierById(id); }
    QList<Supplier> readUnsent() override { return supplierStore().getUnsyncedSuppliers(); }

    qint64 storeNew(Supplier& supplier) override {
        // An empty e-mail is stored as none, which any number of suppliers share.
        const bool blankEmail = !supplier.email || supplier.email->isEmpty();
        if (!blankEmail && supplierStore().emailExists(*supplier.email)) {
            throw RowRefused(QStringLiteral("Email already registered"));
        }
        supplier.id.reset();
        supplier.serverId.reset();
        return supplierStore().addSupplier(supplier);
    }
    void storeEdit(Supplier& supplier) override { supplierStore().updateSupplier(supplier); }
    void deleteHere(qint64 id) override { supplierStore().deleteSupplier(id); }
    bool markSent(const Supplier& sent, std::optional<qint64> serverId) override {
        return supplierStore().markSyncedIfUnchanged(sent, serverId) ==
               LocalSupplierService::SyncMark::synced;
    }

    QCoro::Task<QList<Supplier>> fetchFromServer(QString token) override {
        return RemoteSupplierService::getSuppliers(token);
    }
    void storePulled(const QList<Supplier>& rows) override { supplierStore().insertFullSuppliers(rows); }
    QCoro::Task<QJsonObject> createOnServer(Supplier row, QString token) override {
        return RemoteSupplierService::createSupplier(row, token);
    }
    // The stored row is what is sent: it holds every field, the e-mail included.
    QCoro::Task<bool> updateOnServer(Supplier row, QString token) override {
        return RemoteSupplierService::updateSupplier(row.copyWith(row.serverId), token);
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        co_await RemoteSupplierService::deleteSupplier(serverId, token);
    }

    void pullFailed(const std::exception& error) override {
        qWarning().noquote() << "Supplier fetch failed: " + AppError::messageOf(error);
    }
    QString nameInLog(const Supplier& supplier) const override { return supplier.email.value_or(QString()); }
};
} // namespace

SupplierProvider::SupplierProvider(QObject* parent)
    : SearchableListState(parent)
    , _rows(new SupplierRows(this)) {
    connect(_rows, &SyncedListBase::rowsReplaced, this, &SupplierProvider::filterSuppliers);
    connect(_rows, &SyncedListBase::rowPatched, this, &SupplierProvider::filterSuppliers);
    connect(_rows, &SyncedListBase::changed, this, &SupplierProvider::changed);
}

void SupplierProvider::init() {
    supplierStore().init();
}

QString SupplierProvider::searchKeyOf(const Supplier& supplier) {
    // Made in one string and lowered in place: a load makes a key per supplier. Lowering goes letter
    // by letter, so the whole comes out as its parts lowered and joined.
    QString key;
    key.reserve(supplier.firstName.size() + supplier.lastName.size() + 2 +
                (supplier.email ? supplier.email->size() : 0));
    key += supplier.firstName;
    key += supplierKeySeparator;
    key += supplier.lastName;
    if (supplier.email) {
        key += supplierKeySeparator;
        key += *supplier.email;
    }
    return loweredInPlace(std::move(key));
}

QCoro::Task<void> SupplierProvider::loadSuppliers() {
    bool loaded = false;
    loaded = co_await _rows->load();
    if (loaded && !suppliers().isEmpty()) {
        qInfo().noquote() << "Loaded suppliers from local DB";
    }
}

void SupplierProvider::filterSuppliers() {
    const QList<Supplier>& everyone = suppliers();
    const QString query = searchText();
    const QString lowered = query.toLower();
    const QString status = filter();
    const bool anyStatus = status == QLatin1String("All");
    const bool active = status == QLatin1String("Active");
    const bool knownStatus = anyStatus || active || status == QLatin1String("Inactive");
    if (anyStatus && query.isEmpty()) {
        // Every supplier passes: the list shares the rows, without a copy of each.
        _filtered = everyone;
        emit changed();
        return;
    }
    QList<Supplier> passing;
    if (knownStatus) {
        for (qsizetype i = 0; i < everyone.size(); ++i) {
            const Supplier& supplier = everyone.at(i);
            if (!anyStatus && supplier.status != active) {
                continue;
            }
            // The phone is matched as typed, without case folding.
            if (!query.isEmpty() && !_rows->rows().keyAt(i).contains(lowered) &&
                !supplier.phone.contains(query)) {
                continue;
            }
            passing.append(supplier);
        }
    }
    _filtered = passing.size() == everyone.size() ? everyone : passing;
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
    std::optional<qint64> id;
    id = co_await _rows->add(supplier);
    co_return id.has_value();
}

QCoro::Task<bool> SupplierProvider::updateSupplier(Supplier supplier) {
    return _rows->update(supplier);
}

QCoro::Task<bool> SupplierProvider::deleteSupplier(qint64 id) {
    return _rows->remove(id);
}

QCoro::Task<CsvImportResult> SupplierProvider::importSuppliersFromCsv() {
    return CsvImportService::instance().importSuppliersFromCsv();
}

QCoro::Task<SyncReport> SupplierProvider::syncUnsyncedSuppliers() {
    return _rows->push();
}
