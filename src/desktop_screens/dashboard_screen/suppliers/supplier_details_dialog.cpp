/*
 * Shows one supplier as a column of labelled rows that cannot be edited. The constructor does all
 * the work: DetailsFrame::open() supplies the column, the rows are added in the order they appear,
 * and DetailsFrame::close() has to come last. The values are copied into the widgets, so a later
 * change to the record does not show in an open dialog.
 */
#include "desktop_screens/dashboard_screen/suppliers/supplier_details_dialog.h"

#include "core/localization/app_language.h"
#include "core/documents/picture_file.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/photo_box.h"
#include "desktop_screens/dashboard_screen/widgets/details_frame.h"
#include "models/supplier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Text rows share true as the last argument of addRow(); the status badge calls addRow() itself
// with false.
void addSupplierDetail(QVBoxLayout* column, const QString& objectName, const QString& label, QWidget* value) {
    DetailsFrame::addRow(column, objectName, label, value, true);
}

QLabel* supplierDetailText(const QString& text) {
    auto* label = new QLabel(text);
    // Lets the user select and copy a value such as the phone number, while wrapping keeps a long
    // address from widening the dialog.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}
} // namespace

SupplierDetailsDialog::SupplierDetailsDialog(const Supplier& supplier, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("supplierDetails"));
    const DesignScale& scale = DesignScale::instance();
    QVBoxLayout* column = DetailsFrame::open(this, supplier.fullName());
    // The widget that holds the column, so the picture becomes a child of the content rather than
    // of the dialog itself.
    QWidget* content = column->parentWidget();
    // The optional is tested before it is read. Without a usable file no picture widget is made
    // and the rows start at the top.
    if (supplier.imagePath && PictureFile::isUsable(*supplier.imagePath)) {
        auto* picture = new PhotoBox(QStringLiteral("store"), QString(), PhotoBox::Unusable::placeholder, content);
        picture->setObjectName(QStringLiteral("supplierDetailPicture"));
        picture->setFixedSize(scale.r(160), scale.r(160));
        picture->setCursor(Qt::ArrowCursor);
        picture->setPath(*supplier.imagePath);
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
    // "N/A" stands for an absent e-mail only; one stored as an empty text is shown as it is.
    addSupplierDetail(column, QStringLiteral("supplierDetailEmail"), QStringLiteral("Email:"),
                      supplierDetailText(supplier.email ? *supplier.email : QStringLiteral("N/A")));
    addSupplierDetail(column, QStringLiteral("supplierDetailPhone"), QStringLiteral("Phone:"),
                      supplierDetailText(supplier.phone));
    addSupplierDetail(column, QStringLiteral("supplierDetailAddress"), QStringLiteral("Address:"),
                      supplierDetailText(supplier.address));
    addSupplierDetail(column, QStringLiteral("supplierDetailCity"), QStringLiteral("City:"),
                      supplierDetailText(supplier.city));
    addSupplierDetail(column, QStringLiteral("supplierDetailState"), QStringLiteral("State:"),
                      supplierDetailText(supplier.state));
    addSupplierDetail(column, QStringLiteral("supplierDetailCountry"), QStringLiteral("Country:"),
                      supplierDetailText(supplier.country));
    addSupplierDetail(column, QStringLiteral("supplierDetailPostalCode"), QStringLiteral("Postal Code:"),
                      supplierDetailText(supplier.postalCode));
    auto* badge = new QLabel(Lang::translate(supplier.status ? QStringLiteral("Active") : QStringLiteral("Inactive")));
    // The status picks both word and colour: true gives "Active" on #00C853, false "Inactive" on
    // #EF4444. Each arg() fills the lowest place left, so the calls must keep the order colour,
    // vertical padding, horizontal padding, radius.
    badge->setStyleSheet(QStringLiteral("background: %1; color: #FFFFFF; font-weight: 700; padding: %2px %3px; "
                                        "border-radius: %4px;")
                             .arg(supplier.status ? QStringLiteral("#00C853") : QStringLiteral("#EF4444"))
                             .arg(scale.h(3))
                             .arg(scale.w(10))
                             .arg(scale.r(10)));
    DetailsFrame::addRow(column, QStringLiteral("supplierDetailStatus"), QStringLiteral("Status:"), badge, false);
    DetailsFrame::close(this, column, QStringLiteral("supplierDetailClose"), 460, 560);
}
