/*
 * Builds the whole dialog once in its constructor: a title row with a round close button, a grid
 * filled from AppShortcuts::guideEntries, and a Close button at the bottom right. Nothing is kept
 * in members, since the entries do not change while it is open and Qt's parent ownership frees the
 * widgets.
 */
#include "core/widgets/shortcut_guide_dialog.h"

#include "core/shell/app_shortcuts.h"
#include "core/widgets/elided_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

ShortcutGuideDialog::ShortcutGuideDialog(QWidget* parent)
    : OverlayDialog(parent) {
    setObjectName(QStringLiteral("shortcutGuideDialog"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    const QWidget* window = parent ? parent->window() : nullptr;
    // The width follows the parent window, measured against 1440: a window 1920 wide gives 800,
    // and one 800 wide would give 333 and is raised to 360. Without a parent, or with a window
    // that has no width yet, the factor is 1 and the dialog is 600 wide.
    const double scale = window && window->width() > 0 ? window->width() / 1440.0 : 1.0;
    setFixedWidth(std::max(360, static_cast<int>(std::lround(600 * scale))));

    auto* layout = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Keyboard Shortcuts"), this);
    title->setObjectName(QStringLiteral("shortcutGuideTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    auto* closeCircle = new QToolButton(this);
    closeCircle->setObjectName(QStringLiteral("shortcutGuideCloseCircle"));
    closeCircle->setText(QStringLiteral("✕"));
    // The radius of 14 in the sheet is half of this size, which makes the button a circle; change
    // both together.
    closeCircle->setFixedSize(28, 28);
    closeCircle->setStyleSheet(QStringLiteral("QToolButton { background: #EF4444; color: white; border: "
                                              "none; border-radius: 14px; font-weight: bold; }"));
    // This button rejects while the lower one accepts, so the two leave different dialog codes.
    connect(closeCircle, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(closeCircle);
    layout->addLayout(titleRow);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const QList<ShortcutGuideEntry> entries = AppShortcuts::guideEntries();
    // Entries fill the grid row by row: entry 7 lands in row 2, column 1. All items share the same
    // object names, so a search by name finds one per entry.
    for (int i = 0; i < entries.size(); ++i) {
        auto* item = new QWidget(this);
        item->setObjectName(QStringLiteral("shortcutGuideItem"));
        auto* itemLayout = new QHBoxLayout(item);
        itemLayout->setContentsMargins(0, 0, 0, 0);
        auto* chip = new QLabel(entries[i].keyLabel, item);
        chip->setObjectName(QStringLiteral("shortcutKeyChip"));
        chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #B0BEC5; border-radius: 4px; padding: "
                                           "0px 6px; background: #F5F7F8; }"));
        // One height for every chip, whichever faces its text falls back to.
        chip->setAlignment(Qt::AlignCenter);
        // The sheet gives no vertical padding, so the 8 extra pixels are the room above and below
        // the text, border included.
        chip->setFixedHeight(chip->fontMetrics().height() + 8);
        auto* description = new ElidedLabel(entries[i].description, item);
        description->setObjectName(QStringLiteral("shortcutDescription"));
        itemLayout->addWidget(chip, 0, Qt::AlignVCenter);
        itemLayout->addWidget(description, 1);
        grid->addWidget(item, i / 3, i % 3);
    }
    // Equal stretch shares spare width evenly among the columns, whatever the length of their
    // texts.
    for (int column = 0; column < 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("shortcutGuideCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}
