/*
 * Builds a modal summary of a finished or stopped import, wholly in the constructor. The three
 * counts are shown as they arrive, without being checked against each other. The failure text and
 * the error list are added below them only when there is something to show. Sizes are read from
 * the design scale once, at construction.
 */
#include "desktop_screens/dashboard_screen/products/import_result_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {
QString importText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}
} // namespace

ImportResultDialog::ImportResultDialog(const CsvImportResult& result, QWidget* parent, const QString& failure)
    : QDialog(parent)
    , _close(new QPushButton(importText("Close"), this)) {
    setObjectName(QStringLiteral("importResultDialog"));
    setModal(true);
    setWindowTitle(importText("Import Result"));
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(10));
    auto* title = new QLabel(importText("Import Result"), this);
    title->setProperty("role", "heading");
    column->addWidget(title);
    // Adds one line with the label on the left and the number on the right. Capturing by reference
    // is fine here because the lambda is called only within the constructor.
    auto addCount = [&](const char* label, int count, const QColor& colour, const char* objectName) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(importText(label), this));
        row->addStretch();
        auto* number = new QLabel(QString::number(count), this);
        number->setObjectName(QString::fromLatin1(objectName));
        number->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
        row->addWidget(number);
        column->addLayout(row);
    };
    addCount("Total Products:", result.total, AppTheme::info(), "importTotal");
    addCount("Successfully Imported:", result.success, AppTheme::success(), "importSuccess");
    addCount("Failed:", result.failed, AppTheme::danger(), "importFailed");
    // Shown along with the counts, not instead of them. The text can be selected, so the user can
    // copy it.
    if (!failure.isEmpty()) {
        auto* stopped = new QLabel(failure, this);
        stopped->setObjectName(QStringLiteral("importStopped"));
        stopped->setWordWrap(true);
        stopped->setTextInteractionFlags(Qt::TextSelectableByMouse);
        stopped->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppTheme::danger().name()));
        column->addWidget(stopped);
    }
    // Without refused rows _errors stays null, so callers of errorList() have to test it.
    if (!result.errors.isEmpty()) {
        auto* heading = new QLabel(importText("Errors:"), this);
        heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
        column->addWidget(heading);
        QStringList lines;
        lines.reserve(result.errors.size());
        for (const QString& error : result.errors) {
            lines.append(QStringLiteral("• ") + error);
        }
        _errors = new QListView(this);
        _errors->setObjectName(QStringLiteral("importErrors"));
        // A view does not own its model. Making the view the parent frees the model together with
        // it.
        _errors->setModel(new QStringListModel(lines, _errors));
        // Items of a QStringListModel are editable by default, so editing has to be switched off.
        _errors->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Lets the view measure one item instead of each one, which keeps a long error list quick.
        _errors->setUniformItemSizes(true);
        // A longer list scrolls inside this height instead of stretching the dialog.
        _errors->setMaximumHeight(scale.h(200));
        _errors->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger().name()));
        column->addWidget(_errors);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _close->setObjectName(QStringLiteral("importClose"));
    _close->setProperty("variant", "primary");
    buttons->addWidget(_close);
    column->addLayout(buttons);
    // With the width fixed, a long failure text wraps and the dialog grows downwards.
    setFixedWidth(scale.w(460));
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
}
