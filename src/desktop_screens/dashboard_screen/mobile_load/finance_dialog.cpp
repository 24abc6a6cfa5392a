/*
 * Builds the modal frame that the mobile load dialogs fill in. The constructor stacks a header and
 * an empty content layout in one outer column, and addButtons later appends the bottom row to that
 * same column, so the buttons sit below the content even if widgets are added to it afterwards.
 * The close control and the cancel button both end in QDialog::reject, while the save button is
 * only created here, and what it does is left to the dialog that uses the frame.
 */
#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

FinanceDialog::FinanceDialog(QWidget* parent, const QString& title, const QString& subtitle, double designWidth)
    : QDialog(parent)
    , _title(new QLabel(title, this))
    , _column(new QVBoxLayout(this))
    , _content(new QVBoxLayout)
    , _close(new QToolButton(this)) {
    setWindowTitle(title);
    setModal(true);
    const DesignScale& scale = DesignScale::instance();
    // Only the width is fixed; the height still follows from the layouts.
    setFixedWidth(scale.w(designWidth));

    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    _title->setObjectName(QStringLiteral("financeDialogTitle"));
    _title->setProperty("role", "heading");
    auto* line = new QLabel(subtitle, this);
    line->setObjectName(QStringLiteral("financeDialogSubtitle"));
    line->setProperty("role", "muted");
    texts->addWidget(_title);
    texts->addWidget(line);
    texts->setSpacing(scale.h(2));
    _close->setObjectName(QStringLiteral("financeDialogClose"));
    _close->setText(QStringLiteral("×"));
    _close->setCursor(Qt::PointingHandCursor);
    const int closeSize = scale.r(32);
    _close->setFixedSize(closeSize, closeSize);
    // A radius of half the side makes the square button a circle, such as 16 for a side of 32. The
    // two-argument arg() fills %2 and %3 in one pass.
    _close->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border-radius: %1px; border: none;"
                                         " background: %2; color: %3; font-size: %4px; font-weight: 700; }"
                                         "QToolButton:hover { background: %5; }")
                              .arg(closeSize / 2)
                              .arg(AppTheme::background().name(), AppTheme::textMuted().name())
                              .arg(scale.font(18))
                              .arg(AppTheme::border().name()));
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addLayout(texts, 1);
    header->addWidget(_close, 0, Qt::AlignTop);

    _column->addLayout(header);
    _column->addLayout(_content);
    _column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(22));
    _column->setSpacing(scale.h(18));
    _content->setSpacing(scale.h(14));
}

// The returned column has no parent yet, so the caller has to add it to a layout of the dialog.
QVBoxLayout* FinanceDialog::labelledColumn(const QString& label, QWidget* field) {
    auto* column = new QVBoxLayout;
    column->setSpacing(DesignScale::instance().h(6));
    auto* caption = new QLabel(label, this);
    caption->setProperty("role", "fieldLabel");
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    return column;
}

QLineEdit* FinanceDialog::addField(QGridLayout* grid, int row, int column, const QString& label,
                                   const QString& hint, const QString& objectName, bool numeric,
                                   const QString& note) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    // The hint only steers input methods such as on-screen keyboards. It does not validate, so
    // letters can still arrive in the field's text.
    if (numeric) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    QVBoxLayout* cell = labelledColumn(label, field);
    if (!note.isEmpty()) {
        auto* under = new QLabel(note, this);
        under->setProperty("role", "caption");
        cell->addWidget(under);
    }
    // Top alignment keeps the captions of a row level when only one of its cells has a note below
    // the field.
    grid->addLayout(cell, row, column, Qt::AlignTop);
    return field;
}

void FinanceDialog::addButtons(const QString& cancelText, const QString& saveText) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    _cancel = new QPushButton(cancelText, this);
    _cancel->setObjectName(QStringLiteral("financeDialogCancel"));
    _cancel->setCursor(Qt::PointingHandCursor);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new BusyButton(saveText, this);
    _save->setObjectName(QStringLiteral("financeDialogSave"));
    _save->setIcon(AppIcons::icon(QStringLiteral("check"), Qt::white));
    // As the default button, it is also pressed by Enter.
    _save->setDefault(true);
    row->addWidget(_cancel);
    row->addWidget(_save);
    row->setSpacing(DesignScale::instance().w(10));
    _column->addLayout(row);
}

void FinanceDialog::setSaving(bool saving) {
    // The button is null until addButtons has run; a call before that does nothing.
    if (_save != nullptr) {
        _save->setBusy(saving);
    }
}
