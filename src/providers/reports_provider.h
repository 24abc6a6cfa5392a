#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// The reports' state holder, as far as the shell needs it: the date range from 30 days before today's
// midnight to the end of today, and the number and date patterns of the reports. The reports build
// the rest of it.
class ReportsProvider : public QObject {
    Q_OBJECT
public:
    explicit ReportsProvider(QObject* parent = nullptr);

    QDateTime from() const { return _from; }
    QDateTime to() const { return _to; }
    QString amountPattern() const { return _amountPattern; }
    QString datePattern() const { return _datePattern; }

signals:
    void changed();

private:
    QDateTime _from;
    QDateTime _to;
    QString _amountPattern = QStringLiteral("#,##0.00");
    QString _datePattern = QStringLiteral("dd MMM yyyy");
};
