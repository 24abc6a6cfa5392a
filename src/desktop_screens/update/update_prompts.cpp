/*
 * Supplies the windows and toasts through which UpdateProvider talks to the user. The constructor
 * registers a set of callbacks with the provider, and the destructor replaces them with an empty
 * set. An update then runs through offer(), whose task yields the user's choice, and through
 * downloadStarted(), progress() and downloadEnded(), which share one download dialog and its bar
 * and percentage label. Those are held as QPointers, so a call that arrives after the dialog has
 * gone does nothing.
 */
#include "desktop_screens/update/update_prompts.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/dialog_outcome.h"
#include "providers/update_provider.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// The offer of a forced update cannot be dismissed: Escape and the window's close do nothing.
class UpdateOfferDialog : public QDialog {
public:
    UpdateOfferDialog(QWidget* parent, bool forced)
        : QDialog(parent)
        , _forced(forced) {}

    // QDialog sends both Escape and a close of the window through reject(), so blocking it here
    // covers both. done() does not pass through it and still closes a forced dialog, which
    // downloadEnded() and the button "Continue Without Updating" rely on.
    void reject() override {
        if (!_forced) {
            QDialog::reject();
        }
    }

private:
    bool _forced;
};

// The English text is the key of the translation, so placeholders are filled in afterwards:
// offer() looks up the text with "%1" and then puts in the version.
QString updateText(const char* english) {
    return Lang::translate(QString::fromUtf8(english));
}

// The size and weight are kept in the label's own style sheet; a caller that wants to add a colour
// has to append to it.
QLabel* centredLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("font-size: %1px; %2").arg(pixelSize).arg(bold ? "font-weight: 700;" : ""));
    return label;
}
} // namespace

UpdatePrompts::UpdatePrompts(QWidget* window)
    : QObject(window)
    , _window(window) {
    UpdateProvider::Prompts prompts;
    // The callbacks are stored outside this object, so they hold a guarded pointer and test it
    // instead of capturing this.
    QPointer<UpdatePrompts> self(this);
    // A plain function that returns a task, not a coroutine itself: the waiting happens in the
    // frame of offer(), which does not depend on the captures of this lambda. That is also why the
    // refusal comes from declined() and not from a co_return here.
    prompts.offer = [self](UpdateOffer offer) -> QCoro::Task<bool> {
        if (!self) {
            return UpdatePrompts::declined();
        }
        return self->offer(offer);
    };
    prompts.downloadStarted = [self] {
        if (self) {
            self->downloadStarted();
        }
    };
    prompts.progress = [self](double value) {
        if (self) {
            self->progress(value);
        }
    };
    prompts.downloadEnded = [self] {
        if (self) {
            self->downloadEnded();
        }
    };
    prompts.failed = [self](const QString& message) {
        if (self) {
            self->failed(message);
        }
    };
    UpdateProvider::setPrompts(std::move(prompts));
}

UpdatePrompts::~UpdatePrompts() {
    // Without this the provider would keep callbacks that answer each offer with false and drop
    // the rest.
    UpdateProvider::setPrompts({});
}

QCoro::Task<bool> UpdatePrompts::declined() {
    co_return false;
}

// The offer is taken by value, so it stays valid in the coroutine's frame while the dialog is
// open. The three layouts differ in the way out: an optional offer has the close button and
// "Later", a forced one has neither, and a forced one after a failure has "Continue Without
// Updating".
QCoro::Task<bool> UpdatePrompts::offer(UpdateOffer offer) {
    const bool forced = offer.forced;
    auto* dialog = new UpdateOfferDialog(_window, forced);
    dialog->setObjectName(QString::fromLatin1(offerName));
    dialog->setModal(true);
    dialog->setWindowTitle(updateText("System Update"));
    dialog->setFixedWidth(500);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: #FFFFFF; }"));
    auto* column = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(updateText("System Update"), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    header->addWidget(title);
    header->addStretch();
    if (!forced) {
        auto* close = new QPushButton(QStringLiteral("✕"), dialog);
        close->setObjectName(QStringLiteral("updateClose"));
        close->setFixedSize(24, 24);
        close->setStyleSheet(
            QStringLiteral("QPushButton { background: #E53935; color: white; border-radius: 12px; }"));
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
        header->addWidget(close);
    }
    column->addLayout(header);
    column->addWidget(centredLabel(updateText("New Update Available"), 18, true, dialog));
    // Only an update that cannot be declined asks to be installed before going on.
    QLabel* body = forced ? centredLabel(updateText(forcedText), 14, false, dialog)
                          : centredLabel(updateText(optionalText).arg(offer.version), 14, false, dialog);
    body->setObjectName(QStringLiteral("updateBody"));
    // The version comes from the server: shown as it is, never as markup.
    body->setTextFormat(Qt::PlainText);
    column->addWidget(body);
    if (offer.afterFailure) {
        QLabel* warning = centredLabel(updateText(warningText), 13, false, dialog);
        warning->setObjectName(QStringLiteral("updateWarning"));
        // setStyleSheet() replaces the whole sheet; the size set by centredLabel() is kept by
        // appending the colour to it.
        warning->setStyleSheet(warning->styleSheet() + QStringLiteral(" color: #B45309;"));
        column->addWidget(warning);
    }
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    if (!forced) {
        auto* later = new QPushButton(updateText("Later"), dialog);
        later->setObjectName(QStringLiteral("updateLater"));
        QObject::connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
        footer->addWidget(later);
    } else if (offer.afterFailure) {
        // The way on past a forced update that cannot be installed here.
        auto* goOn = new QPushButton(updateText("Continue Without Updating"), dialog);
        goOn->setObjectName(QStringLiteral("updateContinue"));
        // Connecting to reject() would do nothing, as a forced dialog ignores it; done() closes it
        // with the answer that counts as declined.
        QObject::connect(goOn, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
        footer->addWidget(goOn);
    }
    auto* now = new QPushButton(updateText("Update Now"), dialog);
    now->setObjectName(QStringLiteral("updateNow"));
    // Enter chooses the update.
    now->setDefault(true);
    QObject::connect(now, &QPushButton::clicked, dialog, &QDialog::accept);
    footer->addWidget(now);
    column->addLayout(footer);
    // The outcome is optional. An empty one is not equal to Accepted, so an offer that ends
    // without an answer counts as declined, like "Later".
    const std::optional<int> answer = co_await DialogOutcome::of(dialog);
    co_return answer == QDialog::Accepted;
}

void UpdatePrompts::downloadStarted() {
    // A second start while the dialog is there keeps the one shown. Once it has been deleted the
    // QPointer is null and a new one can be made.
    if (_download) {
        return;
    }
    // Built as forced, so the user cannot dismiss it; it closes through downloadEnded().
    auto* dialog = new UpdateOfferDialog(_window, true);
    dialog->setObjectName(QString::fromLatin1(downloadName));
    // Deleting the dialog on close also clears _download, _bar and _percent, since the bar and the
    // label are its children.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(updateText("Downloading Update"));
    dialog->setFixedWidth(500);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(centredLabel(updateText("Downloading Update"), 16, true, dialog));
    column->addWidget(centredLabel(updateText("Downloading latest version..."), 14, false, dialog));
    _bar = new QProgressBar(dialog);
    _bar->setRange(0, 100);
    _bar->setValue(0);
    // The percentage is shown by the label below, as the bar is only 8 pixels high.
    _bar->setTextVisible(false);
    _bar->setFixedHeight(8);
    column->addWidget(_bar);
    _percent = centredLabel(QStringLiteral("0%"), 13, false, dialog);
    column->addWidget(_percent);
    _download = dialog;
    dialog->open();
}

void UpdatePrompts::progress(double value) {
    // The share is limited to 0 to 1 before rounding: 0.456 gives 46, and 1.2 gives 100 and not
    // 120.
    const int percent = static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 100.0));
    if (_bar) {
        _bar->setValue(percent);
    }
    if (_percent) {
        _percent->setText(QStringLiteral("%1%").arg(percent));
    }
}

void UpdatePrompts::downloadEnded() {
    if (_download) {
        // done() closes the dialog past its blocked reject(), and WA_DeleteOnClose then has it
        // deleted. Without a dialog the call has no effect.
        _download->done(QDialog::Accepted);
    }
}

void UpdatePrompts::failed(const QString& message) {
    AppNotifier::error(_window, Lang::translate(message));
}
