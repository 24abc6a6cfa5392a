#pragma once

#include "models/order.h"
#include "providers/sync/pushed_rows.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The push of the till's orders. The till stores an order unsent and asks for the push; an order
// whose catalogue product has not reached the server yet waits for it (its line goes under the
// product's server id), and an order counts as sent when the server answers "success" (with the
// server's id when it gives one). A failure of one order that is not the server's silence asks
// whether the session can still sync: a sign-out (a superseded session) or a lost connection ends
// the push, and the rest waits.
class OrderPush final : public PushedRows<Order> {
public:
    explicit OrderPush(QObject* parent);

    // Under this key a stored line names the catalogue product that had no server id when it was
    // sold; the key stays on this computer and the push puts the product's server id in "productId".
    static const QString& localProductKey();

protected:
    QList<Order> readUnsentAfter(qint64 afterId, int limit) override;
    std::optional<Order> readOne(qint64 id) override;
    bool markSent(const Order& sent, std::optional<qint64> serverId) override;
    bool waits(const Order& order) override;
    QCoro::Task<QJsonObject> createOnServer(Order row, QString token) override;
    bool tookCreate(const QJsonObject& answer) const override;
    QJsonObject sentContentOf(const Order& row) const override;
    Order rowOfSentContent(const QJsonObject& content, const Order& now) const override;
    QCoro::Task<bool> goesOnAfterFailure() override;
    QString nameInLog(const Order& row) const override { return row.orderNumber; }
    QString rowFailureLabel(const Order& row) const override {
        return QStringLiteral("Sync failed for %1: ").arg(row.orderNumber);
    }

private:
    // The lines as the server gets them (see linesToSend in the source).
    static std::optional<QList<QVariantMap>> linesToSend(const Order& order);
};
