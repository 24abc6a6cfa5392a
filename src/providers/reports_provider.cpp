#include "providers/reports_provider.h"

ReportsProvider::ReportsProvider(QObject* parent)
    : QObject(parent) {
    const QDate today = QDate::currentDate();
    _from = today.addDays(-30).startOfDay();
    _to = QDateTime(today, QTime(23, 59, 59));
}
