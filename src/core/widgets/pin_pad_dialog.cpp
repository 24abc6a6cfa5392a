/*
 * Wraps a four-digit PinPad in a modal dialog and lets a coroutine wait for its outcome. A
 * completed pad stores its digits in _result and accepts; the other ways out reject and leave
 * _result empty, so callers tell them apart by that value and not by the dialog code.
 * showPinPadDialog opens the dialog, waits for finished, copies the result and disposes of the
 * dialog.
 */
#include "core/widgets/pin_pad_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/pin_pad.h"

#include <QApplication>
#include <QCoroSignal>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PinPadDialog::PinPadDialog(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent)
    , _pad(new PinPad(4, nullptr, this)) {
    setObjectName(QStringLiteral("pinPadDialog"));
    setWindowTitle(Lang::translate(title));
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(Lang::translate(title), this);
    heading->setProperty("role", "heading");
    heading->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("pinPadDialogMessage"));
    text->setProperty("role", "subtitle");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("pinPadDialogCancel"));
    cancel->setProperty("variant", "text");
    cancel->setCursor(Qt::PointingHandCursor);

    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(text);
    column->addWidget(_pad, 0, Qt::AlignHCenter);
    column->addWidget(cancel, 0, Qt::AlignHCenter);

    DesignScale::bind(this, [this, icon, column](const DesignScale& scale) {
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("lock"), AppTheme::primary(), scale.r(40)));
        column->setContentsMargins(scale.w(32), scale.h(28), scale.w(32), scale.h(20));
        column->setSpacing(scale.h(12));
        setFixedWidth(scale.w(380));
    });

    // The digits are stored before accept, because accept emits finished and the waiting coroutine
    // reads the result after that.
    connect(_pad, &PinPad::completed, this, [this](const QString& pin) {
        _result = pin;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filtering on the application object lets the dialog see events meant for widgets of other
    // windows. The destructor takes the filter off again.
    qApp->installEventFilter(this);
}

PinPadDialog::~PinPadDialog() {
    qApp->removeEventFilter(this);
}

bool PinPadDialog::eventFilter(QObject* watched, QEvent* event) {
    // A click anywhere outside the dialog closes it without digits.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        // Mouse presses also pass through objects that are not widgets; the cast gives null for
        // those and they go on untouched.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() != this) {
            const auto* press = static_cast<QMouseEvent*>(event);
            // The position is tested too, since a widget of another window can lie over the
            // dialog's frame; a press there is passed on. A press that closes the dialog is
            // swallowed, so the widget under it does not react.
            if (!frameGeometry().contains(press->globalPosition().toPoint())) {
                reject();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<std::optional<QString>> showPinPadDialog(QWidget* context, QString title, QString message) {
    // The guarded pointer becomes null if the dialog is destroyed, for example together with its
    // parent window; the check after the wait then answers nothing.
    QPointer<PinPadDialog> dialog = new PinPadDialog(title, message, context ? context->window() : nullptr);
    // The dialog must outlive its closing, because its result is read after finished.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    std::optional<QString> digits = dialog->result();
    // Deleted later and not at once, since the coroutine may be resumed from within the dialog's
    // own signal.
    dialog->deleteLater();
    co_return digits;
}
