/*
 * Decides what the logo square shows and keeps a late read from replacing a newer one. showLogo
 * settles the plain cases at once and hands the rest to load, which waits for the bytes. Both end
 * in showState, which stores the state, chooses between ring and label and has placePicture scale
 * the kept image. The generation number ties a read to the request that began it.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/logo_box.h"

#include "core/localization/app_language.h"
#include "core/logo_validator.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

LogoBox::LogoBox(QWidget* parent)
    : QFrame(parent)
    , _label(new QLabel(this))
    , _ring(new ProgressRing(AppTheme::primary(), 28, this)) {
    setObjectName(QStringLiteral("logoBox"));
    setAttribute(Qt::WA_StyledBackground, true);
    _label->setObjectName(QStringLiteral("logoBoxText"));
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    _label->setProperty("role", "muted");
    auto* column = new QVBoxLayout(this);
    column->addWidget(_label, 1);
    column->addWidget(_ring, 0, Qt::AlignCenter);
    DesignScale::bind(this, [this, column](const DesignScale& scale) {
        setFixedSize(scale.r(150), scale.r(150));
        column->setContentsMargins(scale.r(8), scale.r(8), scale.r(8), scale.r(8));
        setStyleSheet(
            QStringLiteral("#logoBox { background: %1; border: 1px dashed %2; border-radius: %3px; }")
                .arg(AppTheme::background().name(), AppTheme::borderStrong().name())
                .arg(scale.r(12)));
        placePicture();
    });
    showState(State::noLogo);
}

LogoBox::State LogoBox::state() const {
    return _processing ? State::processing : _state;
}

// Draws the stored state again, so a picture or text that arrived during processing appears once
// the ring goes.
void LogoBox::setProcessing(bool processing) {
    _processing = processing;
    showState(_state);
}

void LogoBox::showLogo(const std::optional<QString>& path) {
    const std::optional<QString> given = path && !path->isEmpty() ? path : std::nullopt;
    // An absent path equals the initial _path, so without the generation test the first call with
    // no logo would return here and never emit settled.
    if (given == _path && _generation > 0) {
        return;
    }
    _path = given;
    _picture = QImage();
    const quint64 generation = ++_generation;
    if (!given) {
        showState(State::noLogo);
        emit settled();
        return;
    }
    const bool address =
        given->startsWith(QLatin1String("http://")) || given->startsWith(QLatin1String("https://"));
    // Plain http would let anyone on the way change the picture: only https is read. A network
    // share is not even looked for.
    if ((address && !given->startsWith(QLatin1String("https://"))) || LogoValidator::isNetworkPath(*given)) {
        showState(State::failed);
        emit settled();
        return;
    }
    if (!address && !QFileInfo::exists(*given)) {
        showState(State::notFound);
        emit settled();
        return;
    }
    // The ring is shown before load, because load starts running at once and may set the final
    // state before it returns.
    showState(State::loading);
    load(*given, generation);
}

QCoro::Task<void> LogoBox::load(QString path, quint64 generation) {
    QPointer<LogoBox> self(this);
    const std::optional<QByteArray> bytes = co_await LogoValidator::getValidImage(path);
    // The box may be gone after the wait, so self is tested before the member _generation. If A
    // was asked as 1 and B as 2, A's bytes find 1 != 2 and are dropped without settled, which B's
    // own request emits.
    if (!self || generation != _generation) {
        co_return;
    }
    if (bytes) {
        _picture = QImage::fromData(*bytes);
    }
    // Refused bytes and bytes that are no readable image both leave _picture null, since showLogo
    // emptied it.
    showState(_picture.isNull() ? State::failed : State::picture);
    emit settled();
}

void LogoBox::showState(State state) {
    _state = state;
    const bool turning = _processing || state == State::loading;
    _ring->setVisible(turning);
    _label->setVisible(!turning);
    switch (state) {
    case State::picture:
        _label->setText(QString());
        placePicture();
        return;
    case State::noLogo:
        _label->setText(Lang::translate(QStringLiteral("No Logo")));
        break;
    case State::notFound:
        _label->setText(Lang::translate(QStringLiteral("Logo not found")));
        break;
    case State::failed:
        _label->setText(Lang::translate(QStringLiteral("Logo load failed")));
        break;
    case State::processing:
    case State::loading:
        break;
    }
}

void LogoBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placePicture();
}

void LogoBox::placePicture() {
    if (_state != State::picture || _picture.isNull()) {
        return;
    }
    // Keeps 16 pixels free in each direction: 150 x 150 leaves 134 x 134, where a 400 x 200
    // picture becomes 134 x 67.
    const QSize room = contentsRect().size() - QSize(16, 16);
    if (room.isEmpty()) {
        return;
    }
    _label->setPixmap(
        QPixmap::fromImage(_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
