/*
 * Builds the controls the employee form is assembled from and reads their values back. Cards,
 * labelled controls and rows are passed on to FormSection, while bar titles, text fields and
 * choices are made here, with sizes set in DesignScale callbacks. The widgets made here have no
 * parent, so the caller has to place them in a layout or give them one. Nothing is kept between
 * calls; the clash test takes its answer from the EmployeeProvider it is given.
 */
#include "desktop_screens/dashboard_screen/employees/employee_form_parts.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/employee_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QFrame* EmployeeFormParts::sectionCard(const QString& title, QVBoxLayout** content) {
    return FormSection::card(title, QStringLiteral("info"), content);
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
    // The callback holds copies of the pointers; bar, line and text all belong to box, the widget
    // the binding is made for.
    DesignScale::bind(box, [=](const DesignScale& scale) {
        bar->setFixedSize(scale.w(4), scale.h(20));
        line->setSpacing(scale.w(10));
        text->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(16)));
    });
    return box;
}

QWidget* EmployeeFormParts::labelled(const QString& label, QWidget* control, QLabel** error) {
    return FormSection::labelled(label, control, error);
}

QWidget* EmployeeFormParts::row(const QList<QWidget*>& cells, int columns) {
    return FormSection::row(cells, columns);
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
    // Adding items to an empty combo box selects the first one, and the hint shows only at index
    // -1. Without this reset an untouched box would be read by chosen() as its first option.
    box->setCurrentIndex(-1);
    DesignScale::bind(box, [box](const DesignScale& scale) { box->setMinimumHeight(scale.h(46)); });
    return box;
}

// "  Pune " gives "Pune", while "   " gives nothing, so a field of blanks counts as empty.
std::optional<QString> EmployeeFormParts::trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// Goes by the index, not the text: -1 is the state choice() starts in.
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
    // An unchanged value is not looked up, as the employee's own record would match it. The
    // comparison is exact, so a change of case alone is looked up. The e-mail comes first; when
    // both clash, only the e-mail is reported.
    if (email != ownEmail && employees.emailExists(email)) {
        return Lang::translate(QStringLiteral("Email already registered"));
    }
    if (empCode != ownCode && employees.empCodeExists(empCode)) {
        return Lang::translate(QStringLiteral("Employee code already exists"));
    }
    return QString();
}
