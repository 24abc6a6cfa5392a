/*
 * Turns a product's stock movements, given as key-value maps, into a scrolling two-line list. For
 * each movement the constructor has changeLine() and timeLine() make the texts and stores them,
 * with the direction of the change, in a model item. HistoryLineDelegate later paints from those
 * roles alone and never sees the map. With no movements a plain message takes the list's place and
 * no model is made. The order given is the order shown, as nothing here sorts.
 */
#include "desktop_screens/dashboard_screen/products/stock_history_dialog.h"

#include "core/localization/app_language.h"
#include "core/value_reader.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Data kept beside the display text of each item: the second line, and whether the change is 0 or
// more.
constexpr int historyTimeRole = Qt::UserRole + 1;
constexpr int historyRisesRole = Qt::UserRole + 2;

// Shared by the text and the mark, so the sign printed and the icon chosen come from the same
// number.
qint64 changeOf(const QVariantMap& movement) {
    return ValueReader::lenientInt(movement.value(QStringLiteral("change")));
}

// A stored time as written: the date and the clock time it holds, whatever zone marker follows.
std::optional<QDateTime> storedTime(const QString& text) {
    // fromString() accepts a form only when it fits the whole text, which is why the zone and
    // surplus digits are cut off before these are tried.
    static const QStringList forms{QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                   QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                   QStringLiteral("yyyy-MM-dd")};
    QString plain = text.trimmed();
    // The zone is not converted: "…Z" and "…+05:00" show the time written before them.
    const qsizetype tee = plain.indexOf(QLatin1Char('T'));
    if (tee > 0) {
        // The search starts at the "T", since the hyphens of the date would match the pattern too.
        const qsizetype zone = plain.indexOf(QRegularExpression(QStringLiteral("[Zz+-]")), tee);
        if (zone > 0) {
            plain.truncate(zone);
        }
    }
    // "2024-03-05T14:07:09.123456Z" has lost its Z above and is 26 characters long; with the point
    // at index 19, cutting to 23 leaves "2024-03-05T14:07:09.123", which the first form reads.
    if (plain.size() > 23 && plain.at(19) == QLatin1Char('.')) {
        plain.truncate(23); // fractions beyond milliseconds
    }
    for (const QString& form : forms) {
        const QDateTime moment = QDateTime::fromString(plain, form);
        if (moment.isValid()) {
            return moment;
        }
    }
    return std::nullopt;
}

// Paints a whole row by itself: an icon on the left, the change line in the upper half, the time
// line in the lower half and a rule along the bottom edge. The base paint() is not called, so no
// selection or hover background appears.
class HistoryLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const DesignScale& scale = DesignScale::instance();
        const QRect area = option.rect.adjusted(scale.w(12), scale.h(8), -scale.w(12), -scale.h(8));
        const bool rises = index.data(historyRisesRole).toBool();
        const int glyph = scale.r(24);
        painter->drawPixmap(area.left(), area.center().y() - glyph / 2,
                            AppIcons::pixmap(rises ? QStringLiteral("add_circle") : QStringLiteral("remove_circle"),
                                             rises ? AppTheme::success() : AppTheme::danger(), glyph));
        const QRect text = area.adjusted(glyph + scale.w(12), 0, 0, 0);
        QFont strong = option.font;
        strong.setWeight(QFont::DemiBold);
        // The view uses one painter for many rows, so the font and pen changed below are put back
        // by restore().
        painter->save();
        painter->setFont(strong);
        painter->setPen(AppTheme::text());
        // Forcing left to right keeps the amount at the left even when the reason is in a
        // right-to-left script.
        painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                          index.data(Qt::DisplayRole).toString());
        painter->setFont(option.font);
        painter->setPen(AppTheme::textMuted());
        painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                          index.data(historyTimeRole).toString());
        painter->setPen(AppTheme::border());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height does not depend on the text, which setUniformItemSizes(true) in the dialog
        // relies on.
        size.setHeight(DesignScale::instance().h(60));
        return size;
    }
};

} // namespace

QString StockHistoryDialog::changeLine(const QVariantMap& movement) {
    const qint64 change = changeOf(movement);
    // number() already writes the minus, so only the plus is added: 5 gives "+5", 0 gives "+0" and
    // -3 gives "-3".
    const QString amount = change >= 0 ? QStringLiteral("+") + QString::number(change) : QString::number(change);
    const QVariant reason = movement.value(QStringLiteral("reason"));
    const QString reasonText = ValueReader::isAbsent(reason) ? QString() : Lang::translate(reason.toString());
    return amount + QStringLiteral("  •  ") + reasonText;
}

QString StockHistoryDialog::timeLine(const QVariantMap& movement, const QDateTime& now) {
    const QVariant createdAt = movement.value(QStringLiteral("createdAt"));
    std::optional<QDateTime> moment;
    if (!ValueReader::isAbsent(createdAt)) {
        moment = storedTime(createdAt.toString());
    }
    // A missing or unreadable createdAt shows now instead. The English locale keeps month names
    // such as "Mar" whatever the app's language.
    QString line = QLocale(QLocale::English).toString(moment.value_or(now), QStringLiteral("dd MMM yyyy, HH:mm"));
    const QVariant note = movement.value(QStringLiteral("note"));
    if (!ValueReader::isAbsent(note) && !note.toString().isEmpty()) {
        line += QStringLiteral("  •  ") + note.toString();
    }
    return line;
}

StockHistoryDialog::StockHistoryDialog(const QString& productName, const QList<QVariantMap>& movements,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("stockHistoryDialog"));
    setModal(true);
    const QString title = Lang::translate(QStringLiteral("Restock history")) + QStringLiteral(" — ") + productName;
    setWindowTitle(title);
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(12));
    auto* titleRow = new QHBoxLayout;
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("stockHistoryTitle"));
    heading->setProperty("role", "heading");
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("stockHistoryClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::textMuted()));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(heading, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    if (movements.isEmpty()) {
        auto* none = new QLabel(Lang::translate(QStringLiteral("No restock history yet.")), this);
        none->setObjectName(QStringLiteral("noStockHistory"));
        none->setProperty("role", "muted");
        column->addWidget(none);
    } else {
        auto* model = new QStandardItemModel(this);
        // Taken once, so all rows that fall back to it show the same time.
        const QDateTime now = QDateTime::currentDateTime();
        for (const QVariantMap& movement : movements) {
            auto* item = new QStandardItem(changeLine(movement));
            item->setData(timeLine(movement, now), historyTimeRole);
            item->setData(changeOf(movement) >= 0, historyRisesRole);
            item->setEditable(false);
            model->appendRow(item);
        }
        // _list is set only in this branch; list() returns null when there are no movements.
        _list = new QListView(this);
        _list->setObjectName(QStringLiteral("stockHistoryList"));
        _list->setModel(model);
        _list->setItemDelegate(new HistoryLineDelegate(_list));
        _list->setUniformItemSizes(true);
        _list->setSelectionMode(QAbstractItemView::NoSelection);
        _list->setMinimumHeight(scale.h(320));
        column->addWidget(_list, 1);
    }
    setMinimumWidth(scale.w(520));
}
