/*
 * Builds the cash card as a picture of the list at one moment: two boxes with the totals, then a
 * row for each of the first entries. The totals come from the whole list, the rows from its start,
 * so they need not add up to the boxes. Nothing in the card listens for changes or follows the
 * scale afterwards; to show other entries, currency or sizes the caller builds a new card and
 * drops the old one.
 */
#include "desktop_screens/dashboard_screen/sales/cash_card.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/widgets/dashboard_cards.h"
#include "providers/cash_transaction_provider.h"
#include "providers/sales_dashboard_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The boxes and the rows share these two colours, so that an entry is seen to belong to its total.
const QColor cashInGreen(0x16, 0xA3, 0x4A);
const QColor cashOutRed(0xDC, 0x26, 0x26);

// One of the two total boxes: the arrow, the label and the amount, in the box's colour.
QFrame* cashBox(const QString& label, const QColor& colour, const QString& icon, Money amount,
                const QString& name, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    // The selector names this one frame, so the tint and the rounded corners do not spread to
    // frames inside it. The alpha runs to 255, so 24 lays the colour on at about nine percent.
    // Each box needs its own name for this, here cashInBox and cashOutBox.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(%2, %3, %4, 24); border-radius: 10px; }")
                           .arg(name)
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue()));
    auto* row = new QHBoxLayout(box);
    // The scale is read once, while the box is built.
    const DesignScale& scale = DesignScale::instance();
    row->setContentsMargins(scale.w(14), scale.h(12), scale.w(14), scale.h(12));
    row->addWidget(DashboardCards::iconCircle(icon, colour, scale.r(36), box));
    auto* texts = new QVBoxLayout;
    texts->addWidget(DashboardCards::plainLabel(label, QStringLiteral("muted"), box));
    auto* value = DashboardCards::plainLabel(SalesDashboardProvider::cashText(amount), QString(), box);
    // The amount is named after its box, as in "cashInBoxValue", so the two amounts can be told
    // apart.
    value->setObjectName(name + QStringLiteral("Value"));
    value->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: %2px;")
                             .arg(colour.name())
                             .arg(scale.font(20)));
    texts->addWidget(value);
    row->addLayout(texts, 1);
    return box;
}

// One entry: the arrow in its circle, "Cash In" or "Cash Out" over the note, and the amount.
QWidget* cashRow(const CashTransaction& entry, QWidget* parent) {
    // The match is exact, letter case included. What does not match gets the red colour, the
    // upward arrow and the "Cash Out" text together, because all three hang on this one flag.
    const bool in = entry.type == QLatin1String(CashTransactionProvider::cashIn);
    const QColor colour = in ? cashInGreen : cashOutRed;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("cashRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        DashboardCards::iconCircle(in ? QStringLiteral("arrow_down") : QStringLiteral("arrow_up"), colour,
                                   DesignScale::instance().r(32), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(DashboardCards::plainLabel(in ? Lang::translate(QStringLiteral("Cash In"))
                                                   : Lang::translate(QStringLiteral("Cash Out")),
                                                QString(), row));
    // An entry without a note still gets its label, left empty, so each row is built alike.
    auto* note = DashboardCards::plainLabel(entry.note.value_or(QString()), QStringLiteral("muted"), row);
    // A long note must not widen the card or push the amount out of it: its own width is ignored,
    // and it gets what the icon and the amount leave.
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(note);
    layout->addLayout(texts, 1);
    auto* amount = DashboardCards::plainLabel(SalesDashboardProvider::cashText(entry.amount), QString(), row);
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colour.name()));
    layout->addWidget(amount);
    return row;
}

} // namespace

QFrame* buildCashCard(const QList<CashTransaction>& entries, QWidget* parent) {
    // Summed before the rows are limited, so the sixth entry and those after it count in the boxes
    // though they are not listed.
    const SalesDashboardProvider::CashTotals totals = SalesDashboardProvider::cashTotals(entries);
    QFrame* card = DashboardCards::whiteCard(QStringLiteral("cashOverviewCard"), parent);
    // The cast is not checked at run time: it relies on whiteCard giving its card a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(DashboardCards::plainLabel(Lang::translate(QStringLiteral("Cash Overview")),
                                                 QStringLiteral("heading"), card));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cashBox(Lang::translate(QStringLiteral("Cash In")), cashInGreen,
                             QStringLiteral("arrow_down"), totals.cashIn, QStringLiteral("cashInBox"), card),
                     1);
    boxes->addWidget(cashBox(Lang::translate(QStringLiteral("Cash Out")), cashOutRed,
                             QStringLiteral("arrow_up"), totals.cashOut, QStringLiteral("cashOutBox"), card),
                     1);
    column->addLayout(boxes);
    column->addWidget(DashboardCards::plainLabel(Lang::translate(QStringLiteral("Recent (Last 5)")),
                                                 QStringLiteral("fieldLabel"), card));
    // With no entries the boxes still stand, and this line takes the place of the rows.
    if (entries.isEmpty()) {
        auto* none = DashboardCards::plainLabel(Lang::translate(QStringLiteral("No transactions")),
                                                QStringLiteral("muted"), card);
        none->setObjectName(QStringLiteral("noCashText"));
        column->addWidget(none);
    }
    // Three entries give three rows, and eight give those at 0 to 4. The list is not sorted here,
    // so the caller's order decides which entries count as recent.
    for (qsizetype i = 0; i < entries.size() && i < 5; ++i) {
        column->addWidget(cashRow(entries.at(i), card));
    }
    return card;
}
