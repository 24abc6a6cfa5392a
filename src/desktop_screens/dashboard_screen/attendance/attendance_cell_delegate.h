#pragma once

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>

// Paints the cells of the staff register: the name in bold over the designation, a day as a small
// square with the letter of its status in the status colour (an unmarked day shows a larger "·"
// without fill), and the month-to-date figure in bold. Today's column is tinted with the accent.
class AttendanceCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor accent() { return QColor(0x00, 0xAC, 0xC1); }
    // "P", "A", "L", "H" for the four status words; "·" for none and for any other word.
    static QString letterOf(const std::optional<QString>& status);
    // The colour of a status: green, red, amber, blue, or grey for none and any other word.
    static QColor colourOf(const std::optional<QString>& status);
    // The colour at a fraction of its strength over white.
    static QColor tint(const QColor& colour, double strength);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
