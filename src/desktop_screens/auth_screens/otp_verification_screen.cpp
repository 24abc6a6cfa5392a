/*
 * Lays out four one-digit boxes, a support hint and a Continue button that opens the password
 * reset route. Typing a digit moves the focus onward, so a code can be entered without touching
 * the mouse or Tab. The sizes of the boxes and the button follow the design scale and are set
 * again when it calls back.
 */
#include "desktop_screens/auth_screens/otp_verification_screen.h"

#include "core/shell/app_routes.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/auth_screens/auth_banner.h"
#include "desktop_screens/auth_screens/auth_form.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

OTPVerificationScreen::OTPVerificationScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("OTPVerificationScreen"));
    auto* form = new AuthForm(this);
    form->addTitle(Lang::translate(QStringLiteral("Verification code")));
    form->addSubtitle(Lang::translate(QStringLiteral(
        "No code is sent by this program. If support gave you a code, enter it here; support checks it.")));

    auto* row = new QWidget;
    auto* boxes = new QHBoxLayout(row);
    boxes->setContentsMargins(0, 0, 0, 0);
    // One validator serves all four boxes. It belongs to the row, as the boxes do, so they go away
    // together.
    auto* digit = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), row);
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(row);
        box->setObjectName(QStringLiteral("codeBox%1").arg(i));
        box->setMaxLength(1);
        box->setValidator(digit);
        box->setAlignment(Qt::AlignCenter);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        _boxes.append(box);
        // Stretches go only between boxes: four boxes get three, which puts the first and the last
        // at the row's edges.
        if (i > 0) {
            boxes->addStretch();
        }
        boxes->addWidget(box);
    }
    // A filled box hands the focus on to the next control.
    for (QLineEdit* box : std::as_const(_boxes)) {
        connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
            // Deleting a digit also changes the text, but leaves it with length 0, so the focus
            // stays for a new digit.
            if (text.size() == 1) {
                // After the fourth box the chain leads out of the row to whatever control follows
                // it.
                if (QWidget* next = box->nextInFocusChain()) {
                    next->setFocus(Qt::TabFocusReason);
                }
            }
        });
    }
    DesignScale::bind(row, [this](const DesignScale& scale) {
        const int side = scale.r(72);
        for (QLineEdit* box : std::as_const(_boxes)) {
            box->setFixedSize(side, side);
            // The first value fills both height markers and the second the font size: a side of 72
            // gives a minimum and a maximum height of 72px.
            box->setStyleSheet(
                QStringLiteral("QLineEdit { min-height: %1px; max-height: %1px; font-size: %2px;"
                               " font-weight: 700; padding: 0; }")
                    .arg(side)
                    .arg(scale.font(26)));
        }
    });
    form->addSpacing(8);
    form->addWidget(row);

    form->addLinkLine(
        Lang::translate(QStringLiteral("No code? ")), Lang::translate(QStringLiteral("Contact support")),
        QStringLiteral("contactSupportLink"), [this] {
            AppNotifier::info(
                this, Lang::translate(QStringLiteral("Contact support to have your password reset.")));
        });

    auto* next = new QPushButton(Lang::translate(QStringLiteral("Continue")));
    next->setObjectName(QStringLiteral("continueButton"));
    next->setProperty("variant", "primary");
    next->setCursor(Qt::PointingHandCursor);
    DesignScale::bind(next, [next](const DesignScale& scale) { next->setFixedHeight(scale.h(50)); });
    form->addSpacing(20);
    form->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushNamed(AppRoutes::resetPassword);
        }
    });
    form->finish();
    AuthForm::splitScreen(this, form, new AuthBanner(this));
}
