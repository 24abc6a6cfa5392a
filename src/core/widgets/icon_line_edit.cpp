/*
 * Puts an icon action at the end of a line edit. For a password field the echo mode is the only
 * record of whether the characters show; the icon is set to follow it.
 */
#include "core/widgets/icon_line_edit.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"

#include <QAction>

IconLineEdit::IconLineEdit(const QString& hint, const QString& iconName, QWidget* parent)
    : QLineEdit(parent)
    , _iconAction(addAction(AppIcons::icon(iconName, AppTheme::textMuted()), QLineEdit::TrailingPosition)) {
    setPlaceholderText(hint);
}

IconLineEdit* IconLineEdit::password(const QString& hint, QWidget* parent) {
    auto* field = new IconLineEdit(hint, QStringLiteral("eye_off"), parent);
    // Without this kind setRevealed() would return at once and the eye would do nothing.
    field->_kind = Kind::Password;
    field->setEchoMode(QLineEdit::Password);
    // "•" is the mask of every password field.
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    field->_iconAction->setCheckable(true);
    field->_iconAction->setObjectName(QStringLiteral("revealPassword"));
    // The new state is worked out from the echo mode, not from the action's checked state.
    connect(field->_iconAction, &QAction::triggered, field, [field] { field->setRevealed(!field->isRevealed()); });
    return field;
}

void IconLineEdit::setRevealed(bool revealed) {
    // A plain field counts as revealed already; hiding it would mask ordinary text and replace its
    // own icon.
    if (_kind != Kind::Password) {
        return;
    }
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    _iconAction->setIcon(AppIcons::icon(revealed ? QStringLiteral("eye") : QStringLiteral("eye_off"),
                                        AppTheme::textMuted()));
}
