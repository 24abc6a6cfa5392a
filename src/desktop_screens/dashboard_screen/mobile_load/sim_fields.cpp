/*
 * Builds the inputs for a SIM inside a dialog that it is given, and keeps a margin preview in step
 * with them. The constructor places four fields in a two-column grid, puts the preview below and
 * connects both amount fields to one slot. That slot reads the raw text of both fields and hands
 * it to the preview, so no amount is stored here.
 */
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"

#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/margin_preview.h"
#include "core/widgets/design_scale.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

SimFields::SimFields(FinanceDialog* dialog, const Labels& labels)
    : QObject(dialog) {
    auto* grid = new QGridLayout;
    const DesignScale& scale = DesignScale::instance();
    grid->setHorizontalSpacing(scale.w(16));
    grid->setVerticalSpacing(scale.h(12));
    _name = dialog->addField(grid, 0, 0, QStringLiteral("SIM Name *"), labels.nameHint, QStringLiteral("simName"));
    _number = dialog->addField(grid, 0, 1, QStringLiteral("SIM Number"), QStringLiteral("03xx-xxxxxxx"),
                               QStringLiteral("simNumber"), true);
    _load = dialog->addField(grid, 1, 0, labels.loadLabel, QStringLiteral("e.g. 10000"), QStringLiteral("simLoadAmount"),
                             true, QStringLiteral("Purchase amount from company"));
    _sale = dialog->addField(grid, 1, 1, labels.saleLabel, QStringLiteral("e.g. 10500"), QStringLiteral("simSalePrice"),
                             true, QStringLiteral("Selling price for customer"));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The grid has no parent until the content layout takes it over here.
    dialog->content()->addLayout(grid);
    _preview = new MarginPreview(dialog);
    dialog->content()->addWidget(_preview);
    // Connected last, because the slot uses the preview, which must exist by then.
    connect(_load, &QLineEdit::textChanged, this, &SimFields::recalculate);
    connect(_sale, &QLineEdit::textChanged, this, &SimFields::recalculate);
}

std::optional<QString> SimFields::typedNumber() const {
    const QString text = _number->text();
    // An empty field gives no value instead of an empty string.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void SimFields::recalculate() {
    _preview->display(MarginPreview::figures(_load->text(), _sale->text()));
}
