#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A report ready for the exporter: its English headers and its shown rows as texts, each row made
// when asked so that a year of invoices is never held twice. Safe to read on another thread.
struct ReportExport {
    QStringList headers;
    qsizetype rowCount = 0;
    std::function<QStringList(qsizetype)> rowAt;

    QList<QStringList> rows() const {
        QList<QStringList> all;
        all.reserve(rowCount);
        for (qsizetype i = 0; i < rowCount; ++i) {
            all.append(rowAt(i));
        }
        return all;
    }
};
