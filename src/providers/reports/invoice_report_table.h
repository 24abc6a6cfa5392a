#pragma once

#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"
#include "services/local_report_service.h"

// The invoice report: one row per order of the period, newest first. Kept as the compact list the
// read gives (a year is a million orders); a row's texts are made when it is shown or exported. An
// order is paid when its status, lower-cased, is exactly "completed".
class InvoiceReportTable : public ReportTable {
public:
    qint64 totalCount = 0;
    Money totalPaid;
    Money outstanding;

    static std::shared_ptr<const InvoiceReportTable> build(LocalReportService::Invoices invoices);

    qsizetype size() const override { return static_cast<qsizetype>(_invoices.size()); }
    InvoiceRow row(qint32 index) const;

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;
    Less ascending(const QString& key) const override;
    Keep keeps(const ReportFilter& filter) const override;

private:
    const LocalReportService::Invoices::Entry& entry(qint32 index) const {
        return _invoices.at(static_cast<size_t>(index));
    }
    // The place of each text of the list in the order of the texts, lower-cased (equal texts share it).
    static std::vector<qint32> ranksOf(const QStringList& texts);
    // Which texts of the list hold the search text.
    static std::vector<bool> matchesOf(const QStringList& texts, const ReportSearch& search);

    LocalReportService::Invoices _invoices;
    std::vector<qint32> _customerRanks;
    // The ranks of the payment method and of the status of each kind.
    std::vector<qint32> _paymentRanks;
    std::vector<qint32> _statusRanks;
};
