/*
 * Keeps the orders in compact form: an entry refers by number to a customer and to a kind, which
 * pairs a payment with a status. Work on these texts is done once per listed text and then looked
 * up per order. build adds up the figures and ranks the lists, ascending compares the ranks, and
 * keeps tests the lists against the search. row makes the texts of one order on demand. The
 * functions that read entries hold a plain pointer to the table, so it has to outlive them.
 */
#include "providers/reports/invoice_report_table.h"

#include "core/values/report_text.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <numeric>

std::shared_ptr<const InvoiceReportTable> InvoiceReportTable::build(LocalReportService::Invoices invoices) {
    auto table = std::make_shared<InvoiceReportTable>();
    std::vector<bool> paidKind;
    for (const LocalReportService::Invoices::Kind& kind : invoices.kinds) {
        // Whether an order is paid is settled once per kind and looked up per order below. The
        // whole text has to match: "Completed" is paid, "completed" followed by a space is not.
        paidKind.push_back(invoices.statuses.at(kind.status).toLower() == QLatin1String("completed"));
    }
    for (size_t place = 0; place < invoices.size(); ++place) {
        const LocalReportService::Invoices::Entry& entry = invoices.at(place);
        ++table->totalCount;
        // Each order goes to exactly one side, so the two sums together are the total of all
        // amounts. Any status other than completed counts as outstanding.
        if (paidKind[entry.kind]) {
            table->totalPaid += entry.amount;
        } else {
            table->outstanding += entry.amount;
        }
    }
    table->_customerRanks = ranksOf(invoices.customers);
    const std::vector<qint32> paymentRanks = ranksOf(invoices.payments);
    const std::vector<qint32> statusRanks = ranksOf(invoices.statuses);
    for (const LocalReportService::Invoices::Kind& kind : invoices.kinds) {
        // Entries know only their kind, so these ranks are stored per kind, in the order of the
        // kinds, and an entry's kind number indexes them directly.
        table->_paymentRanks.push_back(paymentRanks[kind.payment]);
        table->_statusRanks.push_back(statusRanks[kind.status]);
    }
    // Moved last, because the loops and the calls of ranksOf above still read the lists.
    table->_invoices = std::move(invoices);
    return table;
}

InvoiceRow InvoiceReportTable::row(qint32 index) const {
    const auto place = static_cast<size_t>(index);
    const LocalReportService::Invoices::Entry& e = _invoices.at(place);
    InvoiceRow row;
    row.invoiceNo = _invoices.numberTextOf(place);
    row.customer = _invoices.customerOf(place);
    row.date = e.date;
    row.dateLabel = ReportText::rowDate(QDateTime::fromMSecsSinceEpoch(e.date));
    row.amount = e.amount;
    row.payment = _invoices.paymentOf(place);
    row.status = _invoices.statusOf(place);
    return row;
}

QStringList InvoiceReportTable::headers() const {
    return {QStringLiteral("Invoice No"), QStringLiteral("Customer"), QStringLiteral("Date"),
            QStringLiteral("Amount"),     QStringLiteral("Payment"),  QStringLiteral("Status")};
}

QStringList InvoiceReportTable::exportRow(qint32 index) const {
    const InvoiceRow r = row(index);
    return {r.invoiceNo, r.customer, r.dateLabel, ReportText::money(r.amount), r.payment, r.status};
}

std::vector<qint32> InvoiceReportTable::ranksOf(const QStringList& texts) {
    std::vector<qint32> order(static_cast<size_t>(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorts the places and not the texts, so each rank can be written back to the place its text
    // came from. For "card", "Cash", "card" the order is 0, 2, 1 and the ranks become 0, 1, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&texts](qint32 a, qint32 b) { return compareReportTexts(texts.at(a), texts.at(b)) < 0; });
    std::vector<qint32> ranks(order.size());
    qint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank rises only where the text differs from the one before. Equal texts would
        // otherwise get different ranks, and their rows would no longer compare as equal.
        if (i > 0 && compareReportTexts(texts.at(order[i - 1]), texts.at(order[i])) != 0) {
            ++rank;
        }
        ranks[static_cast<size_t>(order[i])] = rank;
    }
    return ranks;
}

std::vector<bool> InvoiceReportTable::matchesOf(const QStringList& texts, const ReportSearch& search) {
    std::vector<bool> matches;
    matches.reserve(static_cast<size_t>(texts.size()));
    for (const QString& text : texts) {
        matches.push_back(search.in(text));
    }
    return matches;
}

ReportTable::Less InvoiceReportTable::ascending(const QString& key) const {
    using Entry = LocalReportService::Invoices::Entry;
    // The ranks are captured by reference, so only vectors that are members of the table may be
    // passed; a local one would be gone when the comparison runs. The field must be the number
    // those ranks are indexed by: customer for the customer ranks, kind for the other two.
    const auto byRank = [this](const std::vector<qint32>& ranks, quint32 Entry::*field) -> Less {
        return [this, &ranks, field](qint32 a, qint32 b) { return ranks[entry(a).*field] < ranks[entry(b).*field]; };
    };
    if (key == QLatin1String("invoiceNo")) {
        // Invoice numbers have no ranks, so their stored UTF-8 text is compared directly.
        return [this](qint32 a, qint32 b) {
            return compareReportUtf8(_invoices.numberOf(static_cast<size_t>(a)),
                                     _invoices.numberOf(static_cast<size_t>(b))) < 0;
        };
    }
    if (key == QLatin1String("customer")) {
        return byRank(_customerRanks, &Entry::customer);
    }
    if (key == QLatin1String("payment")) {
        return byRank(_paymentRanks, &Entry::kind);
    }
    if (key == QLatin1String("status")) {
        return byRank(_statusRanks, &Entry::kind);
    }
    if (key == QLatin1String("date")) {
        return [this](qint32 a, qint32 b) { return entry(a).date < entry(b).date; };
    }
    if (key == QLatin1String("amount")) {
        return [this](qint32 a, qint32 b) { return entry(a).amount < entry(b).amount; };
    }
    if (key == QLatin1String("dateLabel")) {
        // The labels of the days, in text order: the label depends on the day alone.
        auto labelRank = std::make_shared<QHash<qint64, qint32>>();
        QStringList labels;
        QList<qint64> days;
        for (size_t place = 0; place < _invoices.size(); ++place) {
            const qint64 day = QDateTime::fromMSecsSinceEpoch(_invoices.at(place).date).date().toJulianDay();
            // The 0 only marks the day as seen, since ranks can be given only when all labels are
            // known. days and labels grow together, so one index joins a day to its label's rank
            // below.
            if (!labelRank->contains(day)) {
                labelRank->insert(day, 0);
                days.append(day);
                labels.append(ReportText::rowDate(QDate::fromJulianDay(day)));
            }
        }
        const std::vector<qint32> ranks = ranksOf(labels);
        for (qsizetype i = 0; i < days.size(); ++i) {
            labelRank->insert(days.at(i), ranks[static_cast<size_t>(i)]);
        }
        // The map is shared with the function because it has to live on after this call. The day
        // must be worked out exactly as in the loop above, or the lookup would miss and give 0.
        return [this, labelRank](qint32 a, qint32 b) {
            const auto rankOf = [this, &labelRank](qint32 index) {
                return labelRank->value(QDateTime::fromMSecsSinceEpoch(entry(index).date).date().toJulianDay());
            };
            return rankOf(a) < rankOf(b);
        };
    }
    // An unknown key gives an empty function, so a caller has to test the result before calling
    // it.
    return {};
}

ReportTable::Keep InvoiceReportTable::keeps(const ReportFilter& filter) const {
    // A search that matches everything needs no tests of the lists and no look at the entries.
    if (filter.search.matchesEverything()) {
        return [](qint32) { return true; };
    }
    auto customers = std::make_shared<std::vector<bool>>(matchesOf(_invoices.customers, filter.search));
    const std::vector<bool> statuses = matchesOf(_invoices.statuses, filter.search);
    auto kinds = std::make_shared<std::vector<bool>>();
    for (const LocalReportService::Invoices::Kind& kind : _invoices.kinds) {
        // Only the status of a kind is tested, so a search does not find orders by their payment
        // method.
        kinds->push_back(statuses[kind.status]);
    }
    // The search is copied and the two lists are shared, as the filter and the locals may be gone
    // when rows are tested. The invoice number comes last because it is the one text that has to
    // be searched per row; the other two tests are lookups.
    return [this, customers, kinds, search = filter.search](qint32 index) {
        const LocalReportService::Invoices::Entry& e = entry(index);
        return (*customers)[e.customer] || (*kinds)[e.kind] ||
               search.inUtf8(_invoices.numberOf(static_cast<size_t>(index)));
    };
}
