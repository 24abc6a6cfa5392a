#include "desktop_screens/dashboard_screen/employees/employee_form_parts.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "providers/employee_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QFrame* EmployeeFormParts::sectionCard(const QString& title, QVBoxLayout** content) {
    auto* card = new QFrame;
    card->setProperty("role", "card");
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(card);
    auto* heading = new QLabel(title, card);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    head->addWidget(icon);
    head->addWidget(heading, 1);
    auto* rule = new QFrame(card);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::border().name()));
    auto* body = new QVBoxLayout;
    column->addLayout(head);
    column->addWidget(rule);
    column->addLayout(body);
    DesignScale::bind(card, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(24), scale.h(18), scale.w(24), scale.h(22));
        column->setSpacing(scale.h(12));
        body->setSpacing(scale.h(14));
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("info"), AppTheme::primary(), scale.r(18)));
        heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(16)));
    });
    *content = body;
    return card;
}

QWidget* EmployeeFormParts::barTitle(const QString& title) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QFrame(box);
    bar->setStyleSheet(QStringLiteral("background: #00ACC1; border-radius: 2px;"));
    auto* text = new QLabel(title, box);
    line->addWidget(bar);
    line->addWidget(text, 1);
    DesignScale::bind(box, [=](const DesignScale& scale) {
        bar->setFixedSize(scale.w(4), scale.h(20));
        line->setSpacing(scale.w(10));
        text->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(16)));
    });
    return box;
}

QWidget* EmployeeFormParts::labelled(const QString& label, QWidget* control, QLabel** error) {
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
        message->hide();
        column->addWidget(message);
        *error = message;
    }
    DesignScale::bind(box, [column](const DesignScale& scale) { column->setSpacing(scale.h(6)); });
    return box;
}

QWidget* EmployeeFormParts::row(const QList<QWidget*>& cells, int columns) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int column = 0; column < columns; ++column) {
        grid->setColumnStretch(column, 1);
        // An empty column still takes its share and its spacing, so columns line up across rows.
        QWidget* cell = column < cells.size() && cells.at(column) != nullptr ? cells.at(column) : new QWidget;
        grid->addWidget(cell, 0, column, Qt::AlignTop);
    }
    DesignScale::bind(box, [grid](const DesignScale& scale) { grid->setHorizontalSpacing(scale.w(20)); });
    return box;
}

QLineEdit* EmployeeFormParts::textField(const QString& objectName, const QString& hint) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    return field;
}

QComboBox* EmployeeFormParts::choice(const QString& objectName, const QStringList& options) {
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(options);
    box->setPlaceholderText(Lang::translate(QStringLiteral("Select")));
    box->setCurrentIndex(-1);
    DesignScale::bind(box, [box](const DesignScale& scale) { box->setMinimumHeight(scale.h(46)); });
    return box;
}

std::optional<QString> EmployeeFormParts::trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

std::optional<QString> EmployeeFormParts::chosen(const QComboBox* choice) {
    if (choice->currentIndex() < 0) {
        return std::nullopt;
    }
    return choice->currentText();
}

bool EmployeeFormParts::requiredTyped(const QLineEdit* firstName, const QLineEdit* lastName,
                                      const QLineEdit* empCode) {
    return !firstName->text().trimmed().isEmpty() && !lastName->text().trimmed().isEmpty() &&
           !empCode->text().trimmed().isEmpty();
}

QString EmployeeFormParts::clashWithOthers(EmployeeProvider& employees, const QString& email,
                                           const QString& empCode, const QString& ownEmail,
                                           const QString& ownCode) {
    if (email != ownEmail && employees.emailExists(email)) {
        return Lang::translate(QStringLiteral("Email already registered"));
    }
    if (empCode != ownCode && employees.empCodeExists(empCode)) {
        return Lang::translate(QStringLiteral("Employee code already exists"));
    }
    return QString();
}
