#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QVariantMap>

class QListView;
class QStandardItemModel;

// "Restock history — <product>": the product's stock movements, newest first, one line each: the
// change with its sign (a green add mark for 0 or more, a red remove mark below 0), "  •  " and the
// reason, and under it the time as "dd MMM yyyy, HH:mm" and the note. "No restock history yet."
// when there are none.
class StockHistoryDialog : public QDialog {
    Q_OBJECT
public:
    StockHistoryDialog(const QString& productName, const QList<QVariantMap>& movements, QWidget* parent);

    // The two lines of a movement, as shown.
    static QString changeLine(const QVariantMap& movement);
    static QString timeLine(const QVariantMap& movement, const QDateTime& now = QDateTime::currentDateTime());

    QListView* list() const { return _list; }

private:
    QListView* _list = nullptr;
};
