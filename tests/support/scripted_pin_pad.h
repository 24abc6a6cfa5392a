/*
 * A timer looks every 5 ms for an open PIN pad dialog and spends the next queued answer on it, so
 * a test lines up its answers first and then starts the code that opens the dialogs. It works only
 * while an event loop turns.
 */
#pragma once

#include "core/widgets/pin_pad.h"
#include "core/widgets/pin_pad_dialog.h"
#include "support/open_dialogs.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <optional>

// Answers the PIN pad dialogs as they open, in order: four digits tapped on the pad's keys, or
// nothing (the dialog's "Cancel"). Keeps the title of every dialog it answered.
class ScriptedPinPad : public QObject {
public:
    explicit ScriptedPinPad(QList<std::optional<QString>> answers)
        : _answers(std::move(answers)) {
        connect(&_poll, &QTimer::timeout, this, &ScriptedPinPad::answerOpenDialog);
        _poll.start(5);
    }

    const QStringList& titles() const { return _titles; }
    // True as soon as the last answer is taken, which is before its keys are tapped.
    bool answeredAll() const { return _answers.isEmpty(); }

private:
    void answerOpenDialog() {
        PinPadDialog* dialog = openDialog<PinPadDialog>();
        if (dialog == nullptr || dialog == _answered || _answers.isEmpty()) {
            return;
        }
        // Remembered before the taps, so a later tick that still finds this dialog open doesn't
        // spend the next answer on it. The QPointer turns null once the dialog is destroyed.
        _answered = dialog;
        _titles << dialog->windowTitle();
        const std::optional<QString> answer = _answers.takeFirst();
        if (!answer) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("pinPadDialogCancel")),
                              Qt::LeftButton);
            return;
        }
        for (const QChar digit : *answer) {
            QTest::mouseClick(dialog->pad()->findChild<QPushButton*>(QStringLiteral("pinKey") + digit),
                              Qt::LeftButton);
        }
    }

    QList<std::optional<QString>> _answers;
    QStringList _titles;
    QPointer<PinPadDialog> _answered;
    QTimer _poll;
};
