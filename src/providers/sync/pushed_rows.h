#pragma once

#include "providers/sync/synced_list.h"

#include <QList>
#include <optional>

// The push-only half of a synchronised list: a family whose rows are written elsewhere (the till, a
// dialog's own store) and only sent from here. It pushes as every list does (one runner, a second
// caller joins; a row marked sent only on the server's confirming answer; the create rule), reading
// its unsent rows a page at a time, so that a long backlog never holds the table for long. It shows
// no rows: a load reads nothing and pulls nothing.
template <typename Row> class PushedRows : public SyncedList<Row> {
protected:
    using Words = typename SyncedList<Row>::Words;

    PushedRows(Words words, QObject* parent)
        : SyncedList<Row>(std::move(words), parent) {}

    // At most `limit` unsent rows whose local id is above `afterId`, by id.
    virtual QList<Row> readUnsentAfter(qint64 afterId, int limit) = 0;
    // How many rows a round of the push reads.
    virtual int pageSize() const { return 50; }

    QList<Row> readUnsentPage(std::optional<qint64> afterId) override {
        return readUnsentAfter(afterId.value_or(0), pageSize());
    }
    QList<Row> readUnsent() override {
        QList<Row> all;
        for (QList<Row> page = readUnsentAfter(0, pageSize()); !page.isEmpty();
             page = readUnsentAfter(page.constLast().id.value_or(0), pageSize())) {
            all.append(page);
        }
        return all;
    }

    bool tableEmpty() override { return false; }
    bool pullsWhenEmpty() const override { return false; }
    typename SyncedList<Row>::TableRead tableRead() const override {
        return [](SQLite::Database&) {
            return QList<Row>();
        };
    }
    QCoro::Task<void> showSent(QList<qint64> ids) override {
        Q_UNUSED(ids);
        co_return;
    }
    void patchRow(qint64 id) override { Q_UNUSED(id); }
};
