/*
 * Builds a scrolling, centred column whose pieces are appended in call order, each add method
 * putting its own gap before what it adds. The constructor lays a stretch and the logo at the top,
 * and finish() lays the matching stretch at the bottom, so it has to be the last call on the
 * column. Sizes that follow the design scale are set in DesignScale::bind callbacks.
 */
#include "desktop_screens/auth_screens/auth_form.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/design_scale.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr double formColumnWidth = 440;
constexpr double logoWidth = 180;
} // namespace

AuthForm::AuthForm(QWidget* parent)
    : QWidget(parent) {
    setProperty("surface", "white");
    // A QWidget subclass doesn't paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    // Lets the canvas grow to the viewport; without it the canvas would keep its own size and the
    // stretches would have no spare room to centre with.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* canvas = new QWidget;
    canvas->setProperty("surface", "white");
    canvas->setAttribute(Qt::WA_StyledBackground, true);
    scroll->setWidget(canvas);
    auto* centring = new QHBoxLayout(canvas);
    auto* body = new QWidget(canvas);
    centring->addStretch();
    centring->addWidget(body);
    centring->addStretch();

    _column = new QVBoxLayout(body);
    _column->setContentsMargins(0, 0, 0, 0);
    // Upper half of the vertical centring; the lower half comes from finish().
    _column->addStretch();

    auto* logo = new QLabel(body);
    logo->setObjectName(QStringLiteral("authLogo"));
    logo->setAlignment(Qt::AlignCenter);
    _column->addWidget(logo);

    DesignScale::bind(this, [body, logo, centring](const DesignScale& scale) {
        body->setFixedWidth(scale.w(formColumnWidth));
        centring->setContentsMargins(scale.w(48), scale.h(40), scale.w(48), scale.h(32));
        logo->setPixmap(
            AppIcons::picture(QStringLiteral("logo_wordmark"), QSize(scale.w(logoWidth), scale.h(80))));
    });
}

QLabel* AuthForm::addTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("role", "title");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    addSpacing(20);
    _column->addWidget(label);
    return label;
}

QLabel* AuthForm::addSubtitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("role", "subtitle");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    addSpacing(6);
    _column->addWidget(label);
    // Adds to the gap of whatever follows: a field right after the subtitle has 14 + 14 = 28
    // design units above its caption.
    addSpacing(14);
    return label;
}

void AuthForm::addField(const QString& label, QLineEdit* field) {
    auto* caption = new QLabel(label);
    caption->setProperty("role", "fieldLabel");
    addSpacing(14);
    _column->addWidget(caption);
    addSpacing(6);
    _column->addWidget(field);
}

// The gap is a widget and not a layout spacer so that a scale callback can be bound to it and
// reset its height.
void AuthForm::addSpacing(double designUnits) {
    auto* gap = new QWidget;
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    DesignScale::bind(
        gap, [gap, designUnits](const DesignScale& scale) { gap->setFixedHeight(scale.h(designUnits)); });
    _column->addWidget(gap);
}

QPushButton* AuthForm::addLinkLine(const QString& text, const QString& link, const QString& linkName,
                                   const std::function<void()>& action) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* caption = new QLabel(text, line);
    caption->setProperty("role", "muted");
    auto* button = new QPushButton(link, line);
    button->setObjectName(linkName);
    button->setProperty("variant", "text");
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0 4px; min-height: 0; }"));
    // The lambda keeps its own copy of action, so the caller's may be a temporary. It must not be
    // empty, since calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    row->addStretch();
    row->addWidget(caption);
    row->addWidget(button);
    row->addStretch();
    addSpacing(16);
    _column->addWidget(line);
    return button;
}

void AuthForm::addWidget(QWidget* widget) {
    _column->addWidget(widget);
}

void AuthForm::addFooter() {
    // The year fills %1 first, then the two texts go in through one arg() call, so a percent sign
    // and digit in the first translation can't be taken for a placeholder. The year is read once,
    // when the footer is built.
    auto* footer = new QLabel(QStringLiteral("© %1 %2 · %3")
                                  .arg(QDate::currentDate().year())
                                  .arg(Lang::translate(QStringLiteral("Vazurir POS")),
                                       Lang::translate(QStringLiteral("All rights reserved."))));
    footer->setObjectName(QStringLiteral("rightsFooter"));
    footer->setProperty("role", "caption");
    footer->setAlignment(Qt::AlignCenter);
    addSpacing(24);
    _column->addWidget(footer);
}

void AuthForm::finish() {
    _column->addStretch();
}

// The new layout makes both halves children of the screen, which must not have a layout yet. Equal
// stretch factors share the width.
void AuthForm::splitScreen(QWidget* screen, AuthForm* form, QWidget* picture) {
    auto* halves = new QHBoxLayout(screen);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    halves->addWidget(form, 1);
    halves->addWidget(picture, 1);
}
