#pragma once

#include "core/values/money.h"
#include "services/chunked_list.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// The orders of a period as the invoice report keeps them, newest first: a year of a busy shop is a
// million of them, so each is a few numbers. Its time and amount; its customer, an index into
// customers; its payment method and status together, an index into kinds (the pairs that occur); its
// order number, as the UTF-8 bytes it is stored as, all of them one after the other. Texts are made
// only for the rows shown or exported.
class InvoiceList {
public:
    struct Entry {
        qint64 date = 0; // milliseconds since the epoch
        Money amount;
        quint32 customer = 0;
        quint32 kind = 0;
    };
    struct Kind {
        quint32 payment = 0; // in payments
        quint32 status = 0;  // in statuses
        bool operator==(const Kind& other) const = default;
    };

    QStringList customers;
    QStringList payments;
    QStringList statuses;
    std::vector<Kind> kinds;

    // Adds an order newer than every one added before: the orders are added oldest first and read
    // newest first.
    void append(const Entry& entry, std::string_view number);
    // The index into kinds of the pair, added when new.
    quint32 kindOf(Kind kind);

    std::size_t size() const { return _entries.size(); }
    // The entry at the place, newest first.
    const Entry& at(std::size_t place) const { return _entries[stored(place)]; }
    // Its order number, as UTF-8.
    std::string_view numberOf(std::size_t place) const;
    QString numberTextOf(std::size_t place) const;
    const QString& customerOf(std::size_t place) const { return customers.at(at(place).customer); }
    const QString& paymentOf(std::size_t place) const { return payments.at(kinds[at(place).kind].payment); }
    const QString& statusOf(std::size_t place) const { return statuses.at(kinds[at(place).kind].status); }

private:
    std::size_t stored(std::size_t place) const { return _entries.size() - 1 - place; }

    ChunkedList<Entry> _entries;
    // Where each order number ends in _numbers (it starts where the one before ends).
    ChunkedList<quint32> _numberEnds;
    std::string _numbers;
    QHash<quint64, quint32> _kindIndex;
};
