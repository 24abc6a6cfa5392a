/*
 * Keeps one list of category names in two places: the string list model that the completer filters
 * while the user types, and a plain copy that answers which names match a text. Both are replaced
 * together, and both match anywhere in a name without regard to case. Gaining the focus with
 * nothing typed opens the whole list.
 */
#include "desktop_screens/dashboard_screen/products/category_field.h"

#include "core/localization/app_language.h"
#include "core/widgets/design_scale.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>
#include <QTimer>

CategoryField::CategoryField(QWidget* parent)
    : QLineEdit(parent)
    , _model(new QStringListModel(this))
    , _completer(new QCompleter(_model, this)) {
    setPlaceholderText(Lang::translate(QStringLiteral("Type or select category")));
    _completer->setCaseSensitivity(Qt::CaseInsensitive);
    _completer->setFilterMode(Qt::MatchContains);
    _completer->setCompletionMode(QCompleter::PopupCompletion);
    _completer->setMaxVisibleItems(6);
    setCompleter(_completer);
    const DesignScale& scale = DesignScale::instance();
    _completer->popup()->setMinimumWidth(scale.w(300));
    _completer->popup()->setMaximumHeight(scale.h(200));
}

void CategoryField::setCategories(const QStringList& names) {
    // An unchanged list leaves the model alone, so an open popup is not reset.
    if (names == _names) {
        return;
    }
    _names = names;
    _model->setStringList(names);
}

QStringList CategoryField::suggestionsFor(const QString& text) const {
    if (text.isEmpty()) {
        return _names;
    }
    QStringList shown;
    for (const QString& name : _names) {
        if (name.contains(text, Qt::CaseInsensitive)) {
            shown.append(name);
        }
    }
    return shown;
}

void CategoryField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (text().isEmpty() && !_names.isEmpty()) {
        // Every category while nothing is typed.
        QTimer::singleShot(0, this, [this] {
            // By the next turn of the event loop the focus may have moved on or a character may
            // have been typed, so both are tested again.
            if (hasFocus() && text().isEmpty()) {
                _completer->setCompletionPrefix(QString());
                _completer->complete();
            }
        });
    }
}
