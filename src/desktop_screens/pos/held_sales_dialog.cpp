/*
 * Lists the parked sales in a table whose icon cells act as buttons. reload() reads the provider,
 * shows either the table or a text in its place, and stores each sale's id in its title cell,
 * where onCellClicked() finds it again through idAt(). Delete is carried out here, while Resume is
 * passed on as a signal after the dialog has closed. showHeldSales() connects that signal to the
 * provider and reports a refusal on the panel, as the dialog is closed by then.
 */
#include "desktop_screens/pos/held_sales_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "providers/held_sales_provider.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <optional>

namespace {

const QColor heldResumeColour(0x2E, 0x7D, 0x32);
const QColor heldDeleteColour(0xC6, 0x28, 0x28);

// The height of a cell's lines as they are drawn in the font: a line of Arabic script is drawn in its
// fallback face, which is taller than the base face the font's own metrics give.
int heldLinesHeight(const QString& text, const QFont& font) {
    // QTextLayout does not break at a newline character, so each one is turned into a line
    // separator first.
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Practically unlimited width, so that lines end at the separators and not by wrapping.
        line.setLineWidth(QWIDGETSIZE_MAX);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up, since a fraction cut off would clip the last line.
    return qCeil(height);
}

// A missing value, or one of another type, gives an empty text just like a blank one, which lets
// titleOf() try its next choice.
QString heldTextOf(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

} // namespace

HeldSalesDialog::HeldSalesDialog(HeldSalesProvider& held, QWidget* parent)
    : OverlayDialog(parent)
    , _held(held)
    , _table(new QTableWidget(this))
    , _empty(new QLabel(this))
    , _busy(new QLabel(this)) {
    setObjectName(QStringLiteral("heldSalesDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Held Sales")));
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(Lang::translate(QStringLiteral("Held Sales")), this);
    heading->setProperty("role", "heading");
    _table->setObjectName(QStringLiteral("heldSalesTable"));
    _table->setColumnCount(3);
    _table->horizontalHeader()->hide();
    _table->verticalHeader()->hide();
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setShowGrid(false);
    _table->setWordWrap(true);
    // The title takes the width the two fixed icon columns leave of the dialog.
    _table->horizontalHeader()->setSectionResizeMode(titleColumn, QHeaderView::Stretch);
    const DesignScale& scale = DesignScale::instance();
    _table->horizontalHeader()->setSectionResizeMode(resumeColumn, QHeaderView::Fixed);
    _table->horizontalHeader()->setSectionResizeMode(deleteColumn, QHeaderView::Fixed);
    _table->setColumnWidth(resumeColumn, scale.w(44));
    _table->setColumnWidth(deleteColumn, scale.w(44));
    _table->setMaximumHeight(scale.h(360));
    _table->setIconSize(QSize(scale.w(22), scale.w(22)));
    // Resume and Delete are plain table items, not buttons, so every click arrives here with its
    // row and column.
    connect(_table, &QTableWidget::cellClicked, this, &HeldSalesDialog::onCellClicked);
    _empty->setObjectName(QStringLiteral("heldSalesEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _busy->setText(QStringLiteral("…"));
    _busy->setAlignment(Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(Lang::translate(QStringLiteral("Close")), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("heldSalesClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(heading);
    column->addWidget(_busy);
    column->addWidget(_empty);
    column->addWidget(_table, 1);
    column->addWidget(buttons);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(16));
    setFixedWidth(scale.w(460));
    // Fills the table before the dialog is first shown; it comes last because it needs the columns
    // and labels set up above.
    reload();
}

// A label of blanks counts as none: with no customer either, a row with id 7 is titled "Sale #7".
QString HeldSalesDialog::titleOf(const QVariantMap& row) {
    const QString label = heldTextOf(row.value(QStringLiteral("label")));
    if (!label.isEmpty()) {
        return label;
    }
    const QString customer = heldTextOf(row.value(QStringLiteral("customerName")));
    if (!customer.isEmpty()) {
        return customer;
    }
    return Lang::translate(QStringLiteral("Sale #%1")).arg(row.value(QStringLiteral("id")).toString());
}

// Can be called again at any time: the whole table is rebuilt from the provider. A failed read
// leaves no rows and puts its reason where "No held sales." would stand.
void HeldSalesDialog::reload() {
    QList<QVariantMap> rows;
    // Keeps a failed read apart from an empty list, as both leave rows empty.
    std::optional<QString> failure;
    try {
        rows = _held.getHeldCarts();
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
        qWarning().noquote() << "Held sales not read: " + *failure;
    }
    // The list is read: the progress mark goes, and an unreadable list says why in its place.
    _busy->setVisible(false);
    _empty->setText(
        failure ? Lang::translate(QStringLiteral("The held sales could not be read: %1")).arg(*failure)
                : Lang::translate(QStringLiteral("No held sales.")));
    _empty->setVisible(failure || rows.isEmpty());
    _table->setVisible(!failure && !rows.isEmpty());
    // Drops surplus rows of an earlier read; in the rows that stay, setItem() deletes the old item
    // and the table owns the new one.
    _table->setRowCount(static_cast<int>(rows.size()));
    const DesignScale& scale = DesignScale::instance();
    for (int row = 0; row < rows.size(); ++row) {
        const QVariantMap& held = rows.at(row);
        // Just a count of 1 takes the singular, so 0 reads as "items". Both values go into one
        // arg() call, so a "%1" inside a value would not be filled in by the next.
        const QString subtitle = Lang::translate(held.value(QStringLiteral("itemCount")).toLongLong() == 1
                                                     ? QStringLiteral("%1 item • %2")
                                                     : QStringLiteral("%1 items • %2"))
                                     .arg(held.value(QStringLiteral("itemCount")).toString(),
                                          MoneyText::shown(held.value(QStringLiteral("total")).toDouble()));
        auto* title = new QTableWidgetItem(titleOf(held) + QLatin1Char('\n') + subtitle);
        // The id travels with the cell, so a click needs no second list kept in step with the
        // table.
        title->setData(Qt::UserRole, held.value(QStringLiteral("id")));
        _table->setItem(row, titleColumn, title);
        auto* resume = new QTableWidgetItem(AppIcons::icon(QStringLiteral("chevron_right"), heldResumeColour), {});
        resume->setToolTip(Lang::translate(QStringLiteral("Resume")));
        _table->setItem(row, resumeColumn, resume);
        auto* remove = new QTableWidgetItem(AppIcons::icon(QStringLiteral("trash"), heldDeleteColour), {});
        remove->setToolTip(Lang::translate(QStringLiteral("Delete")));
        _table->setItem(row, deleteColumn, remove);
        // Both lines of the row, however tall the faces they are drawn in (Urdu's is the taller).
        _table->setRowHeight(
            row, std::max(scale.h(52), heldLinesHeight(title->text(), _table->font()) + scale.h(8)));
    }
}

// Gives 0 for a row without a title item, such as one past the end.
qint64 HeldSalesDialog::idAt(int row) const {
    const QTableWidgetItem* item = _table->item(row, titleColumn);
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void HeldSalesDialog::onCellClicked(int row, int column) {
    const qint64 id = idAt(row);
    if (column == resumeColumn) {
        // The id is read before this, and the dialog closes before the signal, so what the resume
        // reports appears with the list already gone. A click on the title column does nothing.
        accept();
        emit resumeRequested(id);
    } else if (column == deleteColumn) {
        try {
            _held.deleteHeldCart(id);
        } catch (const std::exception& error) {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Could not delete the held sale: %1"))
                                         .arg(AppError::messageOf(error)));
        }
        // Runs after a failed delete too, so the list again shows what the provider holds.
        reload();
    }
}

HeldSalesDialog* HeldSalesDialog::showHeldSales(QWidget* panel, HeldSalesProvider& held) {
    // The panel may be destroyed while the sale is being resumed, so it is checked again before
    // each notice.
    QPointer<QWidget> guard(panel);
    auto* dialog = new HeldSalesDialog(held, panel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With the panel as context the connection ends when the panel goes. The provider is captured
    // by reference and must outlive the dialog.
    QObject::connect(dialog, &HeldSalesDialog::resumeRequested, panel, [guard, &held](qint64 id) {
        try {
            if (!held.resumeHeldCart(id) && guard) {
                AppNotifier::error(guard, Lang::translate(QStringLiteral("Could not resume sale")));
            }
        } catch (const AppError& refusal) {
            if (guard) {
                AppNotifier::error(guard, refusal.message());
            }
        }
    });
    // open() returns at once, and the dialog deletes itself on closing, so a caller must not keep
    // the returned pointer beyond that.
    dialog->open();
    return dialog;
}
