#pragma once

#include <QStyledItemDelegate>

// Paints one customer of the till's picker: a round avatar with the initial, the name (bold), the
// e-mail and the phone on a line each, an "Active" (green) or "Inactive" (red) badge and a chevron.
class CustomerTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CustomerTileDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString _active;
    QString _inactive;
};
