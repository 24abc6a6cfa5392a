#include "providers/cash_transaction_provider.h"

#include "core/app_error.h"
#include "core/network_helper.h"
#include "providers/serial_run.h"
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

// The server's integer "id" of a created entry, if it gave one.
std::optional<qint64> createdCashId(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (!id.isDouble() || id.toDouble() != static_cast<double>(id.toInteger())) {
        return std::nullopt;
    }
    return id.toInteger();
}

} // namespace

CashTransactionProvider::CashTransactionProvider(QObject* parent)
    : QObject(parent)
    , _push(new SerialRun(this)) {
    connect(_push, &SerialRun::finished, this, &CashTransactionProvider::pushFinished);
}

bool CashTransactionProvider::isPushing() const {
    return _push->isRunning();
}

void CashTransactionProvider::init() {
    cashStore().init();
}

QCoro::Task<void> CashTransactionProvider::load() {
    QPointer<CashTransactionProvider> self(this);
    _error.reset();
    emit changed();
    try {
        QList<CashTransaction> rows = cashStore().getAll();
        if (rows.isEmpty()) {
            // First run on this computer: the server's entries, stored as sent.
            const std::optional<QString> token = co_await NetworkHelper::syncToken();
            if (!self) {
                co_return;
            }
            if (token) {
                const QJsonArray list = co_await RemoteCashTransactionService::getCashTransactions(*token);
                if (!self) {
                    co_return;
                }
                QList<CashTransaction> pulled;
                for (const QJsonValue& item : list) {
                    CashTransaction entry = CashTransaction::fromMap(item.toObject().toVariantMap());
                    entry.serverId = entry.id;
                    pulled.append(entry);
                }
                cashStore().insertFull(pulled);
                rows = pulled;
            }
        }
        _transactions = rows;
        co_await syncUnsynced();
        if (!self) {
            co_return;
        }
        // The list shows what the push marked as sent.
        _transactions = cashStore().getAll();
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        _error = AppError::messageOf(error);
        qWarning().noquote() << "❌ Cash entries not loaded: " + *_error;
    }
    emit changed();
}

QCoro::Task<bool> CashTransactionProvider::add(CashTransaction entry) {
    QPointer<CashTransactionProvider> self(this);
    if (_gate) {
        if (const std::optional<QString> refusal = _gate()) {
            _error = *refusal;
            emit changed();
            co_return false;
        }
    }
    try {
        entry.isSynced = 0;
        cashStore().addTransaction(entry);
    } catch (const std::exception& error) {
        _error = AppError::messageOf(error);
        emit changed();
        co_return false;
    }
    // The list shows the entry at once; the push (with every other entry still unsent) and the
    // reload after it run on without holding up the till.
    try {
        _transactions = cashStore().getAll();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Cash entries not read again: " + AppError::messageOf(error);
    }
    emit changed();
    [](QPointer<CashTransactionProvider> holder) -> QCoro::Task<void> {
        if (holder) {
            co_await holder->load();
        }
    }(self);
    co_return true;
}

QCoro::Task<void> CashTransactionProvider::syncUnsynced() {
    co_await _push->run([this] { return _pushRound(); });
}

QCoro::Task<void> CashTransactionProvider::_pushRound() {
    QPointer<CashTransactionProvider> self(this);
    std::optional<QString> token;
    token = co_await NetworkHelper::syncToken();
    if (!self) {
        co_return;
    }
    if (!token) {
        co_return;
    }
    co_await _pushOnce(*token);
}

QCoro::Task<void> CashTransactionProvider::_pushOnce(QString token) {
    QPointer<CashTransactionProvider> self(this);
    QList<CashTransaction> unsent;
    try {
        unsent = cashStore().getUnsynced();
    } catch (const std::exception&) {
        co_return;
    }
    for (const CashTransaction& entry : unsent) {
        if (!entry.id) {
            continue;
        }
        try {
            const QString key = IdempotencyKey::forRow(QStringLiteral("cash_transactions"), entry.id, entry.createdOn);
            const QJsonObject answer = co_await RemoteCashTransactionService::createCashTransaction(
                entry.type, entry.amount, entry.note.value_or(QString()), token, key);
            if (!self) {
                co_return;
            }
            if (const std::optional<qint64> serverId = createdCashId(answer)) {
                cashStore().updateServerId(*entry.id, *serverId);
                cashStore().updateSync(*entry.id);
            }
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            qWarning().noquote() << "⚠️ Cash entry " + QString::number(*entry.id) +
                                        " not sent: " + AppError::messageOf(error);
        }
    }
}
