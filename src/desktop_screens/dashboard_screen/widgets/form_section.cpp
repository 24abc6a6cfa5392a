/*
 * Builds the parts of a form as widgets without a parent, which the caller places in a layout that
 * then owns them; only rule takes a parent. Spacing, icon and heading sizes are set in functions
 * bound to DesignScale, while colours come from AppTheme.
 */
#include "desktop_screens/dashboard_screen/widgets/form_section.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The pointer behind content must not be null: it is always written, with the inner layout that
// takes the controls, not with the card's own column.
QFrame* FormSection::card(const QString& title, const QString& iconName, QVBoxLayout** content) {
    auto* card = new QFrame;
    card->setProperty("role", "card");
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(card);
    auto* heading = new QLabel(title, card);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    head->addWidget(icon);
    head->addWidget(heading, 1);
    QFrame* line = rule(card);
    auto* body = new QVBoxLayout;
    column->addLayout(head);
    column->addWidget(line);
    column->addLayout(body);
    DesignScale::bind(card, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(24), scale.h(18), scale.w(24), scale.h(22));
        column->setSpacing(scale.h(12));
        body->setSpacing(scale.h(14));
        icon->setPixmap(AppIcons::pixmap(iconName, AppTheme::primary(), scale.r(18)));
        // This replaces the heading's whole style sheet, so the bold weight has to be repeated
        // along with the size.
        heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(16)));
    });
    *content = body;
    return card;
}

// The control moves into the returned box, which owns it from then on. The label is read as rich
// text, so markup in it takes effect.
QWidget* FormSection::labelled(const QString& label, QWidget* control, QLabel** error) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, box);
        caption->setTextFormat(Qt::RichText);
        caption->setProperty("role", "fieldLabel");
        column->addWidget(caption);
    }
    column->addWidget(control);
    if (error != nullptr) {
        auto* message = new QLabel(box);
        message->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger().name()));
        // A layout leaves out hidden widgets, so the error line takes no height until the caller
        // shows it.
        message->hide();
        column->addWidget(message);
        *error = message;
    }
    DesignScale::bind(box, [column](const DesignScale& scale) { column->setSpacing(scale.h(6)); });
    return box;
}

// Give at most as many cells as columns, as further ones are not placed. With three columns and
// two cells, the third column gets an empty widget.
QWidget* FormSection::row(const QList<QWidget*>& cells, int columns) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int column = 0; column < columns; ++column) {
        grid->setColumnStretch(column, 1);
        // An empty column still takes its share and its spacing, so columns line up across rows.
        QWidget* cell = column < cells.size() && cells.at(column) != nullptr ? cells.at(column) : new QWidget;
        // Top alignment keeps a short field level with its neighbours when an error line makes one
        // of them taller.
        grid->addWidget(cell, 0, column, Qt::AlignTop);
    }
    DesignScale::bind(box, [grid](const DesignScale& scale) { grid->setHorizontalSpacing(scale.w(20)); });
    return box;
}

QFrame* FormSection::rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::border().name()));
    return line;
}
