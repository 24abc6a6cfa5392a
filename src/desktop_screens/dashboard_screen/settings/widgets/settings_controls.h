#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class BusyButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;
class SettingsProvider;

// The pieces the settings page's cards share: the card itself, drop-downs of stored English words,
// text fields, the "Save Section" button, and the outcome of a section's save.
class SettingsControls {
public:
    // The translated text of an English one.
    static QString text(const char* english);

    // Makes the section one white card with its icon and title (English, translated here) and names
    // it; answers the card's column, which takes the controls.
    static QVBoxLayout* cardOf(QWidget* section, const QString& objectName, const char* title,
                               const QString& icon);
    // A labelled one-line field (the label English, translated here).
    static QWidget* field(const char* label, const QString& objectName, QLineEdit** edit);
    // A labelled field of up to three lines.
    static QWidget* lines(const char* label, const QString& objectName, QPlainTextEdit** edit);
    // A labelled drop-down of words shown and stored as they are (never translated).
    static QWidget* choices(const char* label, const QString& objectName, const QStringList& words,
                            QComboBox** box);
    // Shows the word; one that is none of the choices (an empty one too) is shown as it is, as an
    // extra entry at the end, so nothing is changed by showing it.
    static void showChoice(QComboBox* box, const QStringList& words, const QString& shown);

    // "Save Section", disabled and turning while any settings save runs.
    static BusyButton* saveButton(const QString& objectName, QWidget* parent);
    static void followSaving(BusyButton* button, const SettingsProvider& settings);

    // After a section's save: the success toast and the saved callback once the save succeeded;
    // otherwise the error toast with the holder's error text ("Save failed" when it has none).
    static void reportSave(QWidget* section, bool saved, const SettingsProvider& settings,
                           const char* successText, const std::function<void()>& onSaved);
    // Before a card's save: when a restore has replaced the settings since the card was made (it
    // noted restoresTakenThen), its fields show the shop read before it, and the save is refused with
    // the holder's words (true).
    static bool refusedAfterRestore(QWidget* section, SettingsProvider& settings, int restoresTakenThen);
};
