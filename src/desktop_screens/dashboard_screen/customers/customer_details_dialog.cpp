/*
 * Builds a read-only view of one customer entirely in the constructor: a scrolling body with name,
 * optional picture and a grid of captions and values, above a fixed Close button. The customer is
 * read only while building, so later changes to it do not appear in an open dialog. The value
 * labels are also kept in a list under their English captions, which is what valueOf() searches.
 */
#include "desktop_screens/dashboard_screen/customers/customer_details_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/thumbnail_cache.h"
#include "desktop_screens/dashboard_screen/customers/customer_table_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

CustomerDetailsDialog::CustomerDetailsDialog(const Customer& customer, QWidget* parent)
    : QDialog(parent) {
    const DesignScale& scale = DesignScale::instance();
    setObjectName(QStringLiteral("customerDetailsDialog"));
    setWindowTitle(customer.fullName());
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setSpacing(scale.h(10));

    auto* title = new QLabel(customer.fullName(), body);
    title->setProperty("role", "heading");
    column->addWidget(title);

    const QString path = customer.imagePath.value_or(QString());
    // An empty path counts as no picture: no label is made, no space is taken and _picture stays
    // null.
    if (!path.isEmpty()) {
        const int size = scale.r(120);
        _picture = new QLabel(body);
        _picture->setObjectName(QStringLiteral("customerDetailsPicture"));
        _picture->setFixedSize(size, size);
        const QPixmap picture = ThumbnailCache::thumbnail(path, size);
        // A path that is not a picture of this computer is never opened: the person icon instead.
        _picture->setPixmap(!picture.isNull()
                                ? picture
                                : AppIcons::pixmap(QStringLiteral("person"), AppTheme::textMuted(), size / 2));
        // Centring matters for the icon, which is drawn at half the box: 60 in a box of 120.
        _picture->setAlignment(Qt::AlignCenter);
        column->addWidget(_picture, 0, Qt::AlignHCenter);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(scale.w(12));
    // "N/A" stands in only for an e-mail without a value; one stored as empty text shows as empty.
    // The captions are English here and translated when shown.
    const QList<QPair<const char*, QString>> lines{
        {"Email:", customer.email.value_or(QStringLiteral("N/A"))},
        {"Phone:", customer.phone},
        {"Address:", customer.address},
        {"City:", customer.city},
        {"State:", customer.state},
        {"Country:", customer.country},
        {"Postal Code:", customer.postalCode},
    };
    int row = 0;
    for (const auto& [label, value] : lines) {
        auto* caption = new QLabel(Lang::translate(QString::fromLatin1(label)), body);
        caption->setStyleSheet(QStringLiteral("font-weight:bold"));
        auto* shown = new QLabel(value, body);
        // Without this, QLabel would guess the format and could render stored text that looks like
        // HTML as markup.
        shown->setTextFormat(Qt::PlainText);
        shown->setWordWrap(true);
        grid->addWidget(caption, row, 0, Qt::AlignTop);
        grid->addWidget(shown, row, 1);
        // Keyed by the English caption, so a lookup gives the same result in whichever language is
        // shown.
        _values.append({QString::fromLatin1(label), shown});
        ++row;
    }
    auto* statusCaption = new QLabel(Lang::translate(QStringLiteral("Status:")), body);
    statusCaption->setStyleSheet(QStringLiteral("font-weight:bold"));
    auto* pill = new QLabel(Lang::translate(customer.status ? QStringLiteral("Active") : QStringLiteral("Inactive")),
                            body);
    pill->setObjectName(QStringLiteral("customerDetailsStatus"));
    // The colours come from the customer table's model, so a change there changes this pill too.
    pill->setStyleSheet(QStringLiteral("background:%1;color:white;font-weight:bold;border-radius:10px;"
                                       "padding:2px 10px")
                            .arg(QLatin1String(customer.status ? CustomerTableModel::activeColour
                                                               : CustomerTableModel::inactiveColour)));
    grid->addWidget(statusCaption, row, 0);
    grid->addWidget(pill, row, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The buttons go in the outer layout, not the scrolled body, so Close stays in view however
    // long the details are.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(Lang::translate(QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("closeCustomerDetails"));
    close->setProperty("variant", "primary");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    setMinimumWidth(scale.w(420));
}

// The label must match exactly, colon included. The result is the text on screen, so a customer
// without an e-mail gives "N/A".
QString CustomerDetailsDialog::valueOf(const QString& label) const {
    for (const auto& [name, shown] : _values) {
        if (name == label) {
            return shown->text();
        }
    }
    return QString();
}
