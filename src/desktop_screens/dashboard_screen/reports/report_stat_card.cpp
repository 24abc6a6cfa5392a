/*
 * Draws a report figure as an icon, a label and a value line, and refits the texts to the room
 * they have. The full strings stay in members and the labels hold only cut copies, so a change of
 * width, scale, value or pending state goes through showTexts, which cuts them again. setPending
 * and setValue are the two ends of one switch: the first shows the spinner and blanks the value,
 * the second hides the spinner and shows the new value.
 */
#include "desktop_screens/dashboard_screen/reports/report_stat_card.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card_shadow.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ReportStatCard::ReportStatCard(const QString& label, const QString& icon, const QColor& colour,
                               QWidget* parent)
    : QFrame(parent)
    , _label(label)
    , _icon(icon)
    , _colour(colour)
    , _iconLabel(new QLabel(this))
    , _labelText(new QLabel(this))
    , _valueText(new QLabel(this))
    , _spinner(new ProgressRing(colour, DesignScale::instance().r(22), this)) {
    setObjectName(QStringLiteral("reportStatCard"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The ignored width keeps a long text from widening the card. The label takes the width the
    // layout leaves it, and the text is cut to that width, so the cut text never decides the width
    // in turn.
    for (QLabel* text : {_labelText, _valueText}) {
        text->setTextFormat(Qt::PlainText);
        text->setMinimumWidth(1);
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    _labelText->setObjectName(QStringLiteral("reportStatLabel"));
    _valueText->setObjectName(QStringLiteral("reportStatValue"));
    // Drawn once beside the card, not as an effect on it: the spinner turns on the card while a
    // report loads, and an effect would blur the whole card again at each of its frames.
    CardShadow::attach(this, CardShadow::Look{18, QPoint(0, 2), QColor(15, 23, 42, 22), 14});
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(_iconLabel);
    top->addWidget(_labelText, 1);
    column->addLayout(top);
    // The spinner stands where the value goes, in a line as high as the value's.
    auto* valueLine = new QHBoxLayout;
    valueLine->setContentsMargins(0, 0, 0, 0);
    valueLine->addWidget(_spinner, 0, Qt::AlignVCenter);
    valueLine->addWidget(_valueText, 1);
    _spinner->setObjectName(QStringLiteral("reportStatSpinner"));
    _spinner->hide();
    column->addLayout(valueLine);
    // What depends on the scale is set in this callback, the icon's first pixmap included. The
    // texts are fitted last, after the margins and font sizes that decide how much fits.
    DesignScale::bind(this, [this, column, top](const DesignScale& scale) {
        column->setContentsMargins(scale.w(18), scale.h(14), scale.w(18), scale.h(14));
        column->setSpacing(scale.h(8));
        top->setSpacing(scale.w(8));
        setStyleSheet(
            QStringLiteral("QFrame#reportStatCard { background: #FFFFFF; border-radius: %1px; }"
                           "QLabel#reportStatLabel { color: #64748B; font-size: %2px; }"
                           "QLabel#reportStatValue { color: #0F172A; font-size: %3px; font-weight: 800; }")
                .arg(scale.r(14))
                .arg(scale.font(14))
                .arg(scale.font(22)));
        _iconLabel->setPixmap(AppIcons::pixmap(_icon, _colour, scale.r(22)));
        // The height is measured at the pixel size the style sheet gives the value. It is held as
        // a minimum so that the line does not shrink while the value is empty.
        QFont valueFont = _valueText->font();
        valueFont.setPixelSize(scale.font(22));
        _valueText->setMinimumHeight(QFontMetrics(valueFont).height());
        showTexts();
    });
}

void ReportStatCard::setPending() {
    if (!_pending) {
        _pending = true;
        // setColour redraws only the icon, so the spinner is given the card's present colour here,
        // just before it is shown.
        _spinner->setColour(_colour);
        _spinner->show();
        showTexts();
    }
}

void ReportStatCard::setValue(const QString& value) {
    // An unchanged value must still pass while pending: after setValue("5"), setPending and
    // setValue("5") again, the second "5" is what hides the spinner.
    if (value != _value || _pending) {
        _value = value;
        _pending = false;
        _spinner->hide();
        showTexts();
    }
}

void ReportStatCard::setColour(const QColor& colour) {
    if (colour != _colour) {
        _colour = colour;
        _iconLabel->setPixmap(AppIcons::pixmap(_icon, _colour, DesignScale::instance().r(22)));
    }
}

void ReportStatCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The texts are cut from the full strings again, so a card made wider gets back the characters
    // it had lost.
    showTexts();
}

// While pending, value() is empty, which clears both the text and the tooltip. Otherwise the
// tooltip carries the whole value even when the label shows it cut. The width is held to at least
// 1 for a label that has no room yet.
void ReportStatCard::showTexts() {
    _labelText->setText(
        _labelText->fontMetrics().elidedText(_label, Qt::ElideRight, std::max(1, _labelText->width())));
    _valueText->setText(
        _valueText->fontMetrics().elidedText(value(), Qt::ElideRight, std::max(1, _valueText->width())));
    _valueText->setToolTip(value());
}
