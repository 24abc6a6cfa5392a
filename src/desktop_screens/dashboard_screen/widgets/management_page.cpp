/*
 * Builds the page frame as nested layouts: the side menu beside a column that holds the header and
 * a scroll area, whose canvas carries the heading row and the screen's content. The constructor
 * creates all of it, so the add methods and body() can be used as soon as the page exists. What
 * goes into the body scrolls, while the header and footers stay in place.
 */
#include "desktop_screens/dashboard_screen/widgets/management_page.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/widgets/header.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ManagementPage::ManagementPage(const FrameHolders& holders, const QString& sideMenuLabel,
                               const QString& heading, const QString& line, QWidget* parent)
    : QWidget(parent)
    , _sideMenu(new SideMenu(sideMenuLabel, holders.user, holders.settings, this))
    , _header(new Header(holders, this)) {
    setProperty("surface", "page");
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_sideMenu);

    auto* right = new QVBoxLayout;
    _right = right;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(_header);
    auto* scroll = new QScrollArea(this);
    // Lets the canvas follow the width of the viewport; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Needs no parent, since setWidget hands it to the scroll area.
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("managementBody"));
    scroll->setWidget(canvas);
    right->addWidget(scroll, 1);
    row->addLayout(right, 1);

    _body = new QVBoxLayout(canvas);
    _headingRow = new QHBoxLayout;
    auto* headingColumn = new QVBoxLayout;
    auto* title = new QLabel(heading, canvas);
    title->setObjectName(QStringLiteral("managementHeading"));
    title->setProperty("role", "heading");
    headingColumn->addWidget(title);
    if (!line.isEmpty()) {
        auto* subtitle = new QLabel(line, canvas);
        subtitle->setObjectName(QStringLiteral("managementLine"));
        subtitle->setProperty("role", "muted");
        headingColumn->addWidget(subtitle);
    }
    _headingRow->addLayout(headingColumn);
    // Takes the free width, so whatever addHeadingAction appends later ends up at the right.
    _headingRow->addStretch();
    _body->addLayout(_headingRow);
    // Called after the layouts are built because the lambda sets margins and spacing on them. It
    // captures headingColumn as a plain pointer, which stays valid as long as the heading row
    // keeps that layout.
    DesignScale::bind(this, [this, headingColumn](const DesignScale& scale) {
        _body->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(24));
        _body->setSpacing(scale.h(6));
        headingColumn->setSpacing(scale.h(6));
        _headingRow->setSpacing(scale.w(12));
    });
}

void ManagementPage::addHeadingAction(QWidget* action) {
    _headingRow->addWidget(action, 0, Qt::AlignVCenter);
}

QPushButton* ManagementPage::addHeadingButton(const QString& text, const QString& name, const QString& variant,
                                              const QString& icon, const QColor& iconColour) {
    // Created without a parent: adding it to the heading row makes the canvas its parent and
    // owner.
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    if (!variant.isEmpty()) {
        button->setProperty("variant", variant);
    }
    button->setIcon(AppIcons::icon(icon, iconColour));
    button->setCursor(Qt::PointingHandCursor);
    addHeadingAction(button);
    return button;
}

void ManagementPage::addFooter(QWidget* footer) {
    // Added to the outer column below the scroll area, which has the only stretch there, so a
    // footer keeps its own height. A second footer goes under the first.
    _right->addWidget(footer);
}
