#include "desktop_screens/dashboard_screen/suppliers/supplier_details_dialog.h"

#include "core/localization/app_language.h"
#include "core/picture_file.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/photo_box.h"
#include "models/supplier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
void addSupplierDetail(QVBoxLayout* column, const QString& objectName, const QString& label, QWidget* value) {
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(Lang::translate(label));
    caption->setStyleSheet(QStringLiteral("font-weight: 700;"));
    value->setObjectName(objectName);
    row->addWidget(caption);
    row->addWidget(value, 1);
    column->addLayout(row);
}

QLabel* supplierDetailText(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}
} // namespace

SupplierDetailsDialog::SupplierDetailsDialog(const Supplier& supplier, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("supplierDetails"));
    setWindowTitle(supplier.fullName());
    const DesignScale& scale = DesignScale::instance();
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(supplier.fullName(), this);
    heading->setProperty("role", "heading");
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scale.h(8));
    if (supplier.imagePath && PictureFile::isUsable(*supplier.imagePath)) {
        auto* picture = new PhotoBox(QStringLiteral("store"), QString(), PhotoBox::Unusable::placeholder, content);
        picture->setObjectName(QStringLiteral("supplierDetailPicture"));
        picture->setFixedSize(scale.r(160), scale.r(160));
        picture->setCursor(Qt::ArrowCursor);
        picture->setPath(*supplier.imagePath);
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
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
    badge->setStyleSheet(QStringLiteral("background: %1; color: #FFFFFF; font-weight: 700; padding: %2px %3px; "
                                        "border-radius: %4px;")
                             .arg(supplier.status ? QStringLiteral("#00C853") : QStringLiteral("#EF4444"))
                             .arg(scale.h(3))
                             .arg(scale.w(10))
                             .arg(scale.r(10)));
    auto* statusRow = new QHBoxLayout;
    auto* statusCaption = new QLabel(Lang::translate(QStringLiteral("Status:")));
    statusCaption->setStyleSheet(QStringLiteral("font-weight: 700;"));
    badge->setObjectName(QStringLiteral("supplierDetailStatus"));
    statusRow->addWidget(statusCaption);
    statusRow->addWidget(badge);
    statusRow->addStretch();
    column->addLayout(statusRow);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(Lang::translate(QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("supplierDetailClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    outer->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(20));
    resize(scale.w(460), scale.h(560));
}
