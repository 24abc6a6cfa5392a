/*
 * Stateless helpers that give the settings cards the same look and the same handling of a save.
 * The builders take English text, translate it, and hand the inner control back through a pointer
 * while returning the labelled widget for the layout. For a save, a card calls refusedAfterRestore
 * before it and reportSave after it.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/settings_provider.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

QString SettingsControls::text(const char* english) {
    return Lang::translate(QString::fromUtf8(english));
}

// The section must not have a layout yet, as it gets its own here. Its margins are zero so that
// the card fills it, and FormSection::card sets content to the column returned.
QVBoxLayout* SettingsControls::cardOf(QWidget* section, const QString& objectName, const char* title,
                                      const QString& icon) {
    section->setObjectName(objectName);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* content = nullptr;
    layout->addWidget(FormSection::card(text(title), icon, &content));
    return content;
}

QWidget* SettingsControls::field(const char* label, const QString& objectName, QLineEdit** edit) {
    *edit = new QLineEdit;
    (*edit)->setObjectName(objectName);
    return FormSection::labelled(text(label), *edit);
}

QWidget* SettingsControls::lines(const char* label, const QString& objectName, QPlainTextEdit** edit) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(objectName);
    // Tab moves on to the next control instead of writing a tab character into the text.
    box->setTabChangesFocus(true);
    DesignScale::bind(box, [box](const DesignScale&) {
        // Room for three lines of text.
        const int line = QFontMetrics(box->font()).lineSpacing();
        // The height is fixed, so longer text scrolls: with a line spacing of 16 pixels it is 16 *
        // 3 + 24 = 72.
        box->setFixedHeight(line * 3 + 24);
    });
    *edit = box;
    return FormSection::labelled(text(label), box);
}

QWidget* SettingsControls::choices(const char* label, const QString& objectName, const QStringList& words,
                                   QComboBox** box) {
    *box = new QComboBox;
    (*box)->setObjectName(objectName);
    (*box)->addItems(words);
    return FormSection::labelled(text(label), *box);
}

// Expects a box filled with the same words by choices, since only the count tells which entries
// are extra.
void SettingsControls::showChoice(QComboBox* box, const QStringList& words, const QString& shown) {
    // Removing or adding entries can change the current index, and the blocker keeps those changes
    // from being signalled as choices.
    const QSignalBlocker quiet(box);
    // Drops the extra entry of an earlier call. With the words A and B, showing C adds it at index
    // 2; showing A next removes C and selects index 0.
    while (box->count() > words.size()) {
        box->removeItem(box->count() - 1);
    }
    int index = static_cast<int>(words.indexOf(shown));
    if (index < 0) {
        box->addItem(shown);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

BusyButton* SettingsControls::saveButton(const QString& objectName, QWidget* parent) {
    auto* button = new BusyButton(text("Save Section"), parent);
    button->setObjectName(objectName);
    return button;
}

// Copies the saving state only at the moment of the call, so a card has to call it again whenever
// the provider reports a change.
void SettingsControls::followSaving(BusyButton* button, const SettingsProvider& settings) {
    button->setBusy(settings.isSaving());
}

// Call it right after the awaited save, while the provider's error text still belongs to that
// save. The reason is shown as it comes, without translation here.
void SettingsControls::reportSave(QWidget* section, bool saved, const SettingsProvider& settings,
                                  const char* successText, const std::function<void()>& onSaved) {
    if (!saved) {
        const QString reason = settings.errorMessage().value_or(QString());
        AppNotifier::error(section, reason.isEmpty() ? text("Save failed") : reason);
        return;
    }
    AppNotifier::success(section, text(successText));
    // Cards may be made without a callback, and calling an empty std::function throws.
    if (onSaved) {
        onSaved();
    }
}

// On true the error toast has already been shown, so the caller only has to stop before it writes
// to the edit copy.
bool SettingsControls::refusedAfterRestore(QWidget* section, SettingsProvider& settings,
                                           int restoresTakenThen) {
    if (!settings.refusesCardFilledBefore(restoresTakenThen)) {
        return false;
    }
    AppNotifier::error(section, settings.errorMessage().value_or(text("Save failed")));
    return true;
}
