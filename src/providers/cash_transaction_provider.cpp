#include "providers/cash_transaction_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/server_id.h"
#include "core/values/iso_date_time.h"
#include "providers/till_amount.h"
#include "services/idempotency_key.h"
#include "services/local_cash_transaction_service.h"
#include "services/server_side_services/remote_cash_transaction_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

namespace {

LocalCashTransactionService& cashStore() {
    return LocalCashTransactionService::instance();
}

// The drawer's entries as a synchronised list: only created on the server, never changed or deleted
// there; an entry is shown at once, and pushed without holding up the till. Failures
// are told by their cause alone.
class CashRows final : public SyncedList<CashTransaction> {
public:
    CashRows(const CashTransactionProvider::EntryGate* gate, const TillRights::PermissionTest* permissions,
             QObject* parent)
        : SyncedList({QStringLiteral("cash_transaction"), QStringLiteral("Cash entry"),
                      QStringLiteral("cash entry"), QStringLiteral("cash entries"), QStringLiteral("cash_transactions")},
                     parent)
        , _gate(gate)
        , _permissions(permissions) {}

protected:
    bool tableEmpty() override { return cashStore().isEmpty(); }
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return cashStore().readAll(db);
        };
    }
    std::optional<CashTransaction> readOne(qint64 id) override { return cashStore().getById(id); }
    QList<CashTransaction> readUnsent() override { return cashStore().getUnsynced(); }

    // Why an entry may not be recorded now is the whole error text. The server would refuse an entry
    // of an account without the right, and it would wait for ever: it is refused here first.
    qint64 storeNew(CashTransaction& entry) override {
        if (const std::optional<QString> refusal =
                TillRights::refusal(*_permissions, TillRights::Action::cashEntry)) {
            throw RowRefused(*refusal);
        }
        if (*_gate) {
            if (const std::optional<QString> refusal = (*_gate)()) {
                throw RowRefused(*refusal);
            }
        }
        if (const std::optional<QString> refusal = TillAmount::refusal(entry.amount)) {
            throw RowRefused(*refusal);
        }
        entry.isSynced = 0;
        return cashStore().addTransaction(entry);
    }
    // Entries are never changed: the answer's id marks the entry sent.
    bool markSent(const CashTransaction& sent, std::optional<qint64> serverId) override {
        if (serverId) {
            cashStore().updateServerId(*sent.id, *serverId);
        }
        cashStore().updateSync(*sent.id);
        return true;
    }

    // First run on this computer: the server's entries, stored as sent.
    QCoro::Task<QList<CashTransaction>> fetchFromServer(QString token) override {
        const QJsonArray list = co_await RemoteCashTransactionService::getCashTransactions(token);
        QList<CashTransaction> pulled;
        for (const QJsonValue& item : list) {
            pulled.append(CashTransaction::fromServerJson(item.toObject()));
        }
        co_return pulled;
    }
    void storePulled(const QList<CashTransaction>& rows) override { cashStore().insertFull(rows); }
    QCoro::Task<QJsonObject> createOnServer(CashTransaction row, QString token) override {
        const QString key =
            IdempotencyKey::forRow(QStringLiteral("cash_transactions"), row.id, row.createdOn);
        return RemoteCashTransactionService::createCashTransaction(
            row.type, row.amount, row.note.value_or(QString()), token, key,
            row.createdOn.isValid() ? IsoDateTime::format(row.createdOn) : QString());
    }

    // The list shows the entry at once (its row alone is read, as the newest); the push (with every
    // other entry still unsent) runs on without holding up the till, and patches the rows it sent.
    QCoro::Task<void> afterWrite(qint64 id, bool added) override {
        Q_UNUSED(added);
        patch(id);
        DetachedTask::start(pushThenRead(this), QStringLiteral("Cash entry sync"));
        co_return;
    }
    QString loadFailurePrefix() const override { return QString(); }
    QString writeFailurePrefix(const char* verb) const override {
        Q_UNUSED(verb);
        return QString();
    }
    QString rowFailureLabel(const CashTransaction& entry) const override {
        return QStringLiteral("Cash entry %1 not sent: ").arg(entry.id.value_or(0));
    }

private:
    // A list never read (the till's dialog alone) holds only the entries written since: it is read
    // whole after the push. A list already read has all it needs from the push.
    static QCoro::Task<void> pushThenRead(CashRows* rows) {
        QPointer<CashRows> self(rows);
        co_await rows->push();
        if (self && !rows->loaded()) {
            co_await rows->load();
        }
    }

    const CashTransactionProvider::EntryGate* _gate;
    const TillRights::PermissionTest* _permissions;
};

} // namespace

CashTransactionProvider::CashTransactionProvider(QObject* parent)
    : QObject(parent)
    , _rows(new CashRows(&_gate, &_permissions, this)) {
    connect(_rows, &SyncedListBase::changed, this, &CashTransactionProvider::changed);
    connect(_rows, &SyncedListBase::pushFinished, this, &CashTransactionProvider::pushFinished);
}

void CashTransactionProvider::init() {
    cashStore().init();
}

QCoro::Task<void> CashTransactionProvider::load() {
    QPointer<CashTransactionProvider> self(this);
    bool loaded = false;
    loaded = co_await _rows->load();
    if (self && loaded) {
        co_await syncUnsynced();
    }
}

QCoro::Task<bool> CashTransactionProvider::add(CashTransaction entry) {
    entry.userId = _userId ? _userId() : std::nullopt;
    std::optional<qint64> id;
    id = co_await _rows->add(entry);
    co_return id.has_value();
}

QCoro::Task<void> CashTransactionProvider::syncUnsynced() {
    try {
        co_await _rows->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Cash entries not sent: " + AppError::messageOf(error);
    }
}
