/*
 * Builds the owner registration form and runs it through to the login screen. The constructor lays
 * out the fields and wires the links and the create button, and a click starts registerOwner as a
 * detached coroutine. That coroutine checks the input, hands it to UserProvider and waits for the
 * answer, so the screen may be gone whenever it resumes. The button's busy state follows the
 * provider's isLoading, and registerOwner refuses to start while the button is busy. Pages that
 * cannot be opened in the browser are reported in a bar at the bottom of the screen.
 */
#include "desktop_screens/auth_screens/remote_register_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/auth_illustration.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/icon_line_edit.h"
#include "desktop_screens/auth_screens/auth_form.h"
#include "desktop_screens/auth_screens/auth_timings.h"
#include "providers/user_provider.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Builds a button that looks like a word in a sentence. The narrow padding and the zero minimum
// height keep it as tall as the text beside it, and the name lets it be found as a child object.
QPushButton* inlineLink(const QString& text, const QString& name, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setObjectName(name);
    link->setProperty("variant", "text");
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { padding: 0 2px; min-height: 0; }"));
    return link;
}

// Puts a caption between two thin rules. Both rules have stretch 1 and the caption has none, so
// they share the spare width equally and the caption stays in the middle.
QWidget* dividerWithCaption(const QString& caption) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Makes a new frame on each call, because a widget can hold only one place in a layout and the
    // row needs two rules.
    const auto line = [row] {
        auto* rule = new QFrame(row);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::border().name()));
        return rule;
    };
    auto* text = new QLabel(caption, row);
    text->setProperty("role", "caption");
    text->setStyleSheet(QStringLiteral("letter-spacing: 1px; font-weight: 600;"));
    layout->addWidget(line(), 1);
    layout->addWidget(text);
    layout->addWidget(line(), 1);
    return row;
}

} // namespace

// The inputs, the check box and the create button are kept in members because registerOwner reads
// them later; the links and the divider are needed only here. New rows belong above the call to
// finish, which comes after the last add call and before splitScreen.
RemoteRegisterScreen::RemoteRegisterScreen(UserProvider& users, QWidget* parent)
    : QWidget(parent)
    , _users(&users) {
    setObjectName(QStringLiteral("RemoteRegisterScreen"));
    auto* form = new AuthForm(this);
    form->addTitle(Lang::translate(QStringLiteral("Setup Your Account")));
    form->addSubtitle(Lang::translate(QStringLiteral("Create your admin account to get started")));

    _name = new IconLineEdit(Lang::translate(QStringLiteral("Enter your name")), QStringLiteral("person"));
    _name->setObjectName(QStringLiteral("nameField"));
    form->addField(Lang::translate(QStringLiteral("Name *")), _name);
    _username =
        new IconLineEdit(Lang::translate(QStringLiteral("Enter your username")), QStringLiteral("at"));
    _username->setObjectName(QStringLiteral("usernameField"));
    form->addField(Lang::translate(QStringLiteral("Username *")), _username);
    _email = new IconLineEdit(Lang::translate(QStringLiteral("Enter your email")), QStringLiteral("mail"));
    _email->setObjectName(QStringLiteral("emailField"));
    form->addField(Lang::translate(QStringLiteral("Email Address *")), _email);
    _password = IconLineEdit::password(Lang::translate(QStringLiteral("Enter password")));
    _password->setObjectName(QStringLiteral("passwordField"));
    form->addField(Lang::translate(QStringLiteral("Password *")), _password);
    _confirm = IconLineEdit::password(Lang::translate(QStringLiteral("Confirm password")));
    _confirm->setObjectName(QStringLiteral("confirmField"));
    form->addField(Lang::translate(QStringLiteral("Confirm Password *")), _confirm);

    auto* termsRow = new QWidget;
    auto* termsLayout = new QHBoxLayout(termsRow);
    termsLayout->setContentsMargins(0, 0, 0, 0);
    // With no spacing the check box, the two links and the ampersand read as one sentence. The
    // links are separate buttons, so clicking one opens its page without ticking the box.
    termsLayout->setSpacing(0);
    _terms = new QCheckBox(Lang::translate(QStringLiteral("I agree to the ")), termsRow);
    _terms->setObjectName(QStringLiteral("termsCheck"));
    _terms->setCursor(Qt::PointingHandCursor);
    auto* terms = inlineLink(Lang::translate(QStringLiteral("Terms")), QStringLiteral("termsLink"), termsRow);
    auto* amp = new QLabel(QStringLiteral(" & "), termsRow);
    auto* privacy =
        inlineLink(Lang::translate(QStringLiteral("Privacy")), QStringLiteral("privacyLink"), termsRow);
    termsLayout->addWidget(_terms);
    termsLayout->addWidget(terms);
    termsLayout->addWidget(amp);
    termsLayout->addWidget(privacy);
    termsLayout->addStretch();
    form->addSpacing(16);
    form->addWidget(termsRow);
    connect(terms, &QPushButton::clicked, this, [this] { openPage(QString::fromLatin1(termsUrl)); });
    connect(privacy, &QPushButton::clicked, this, [this] { openPage(QString::fromLatin1(privacyUrl)); });

    _create = new BusyButton(Lang::translate(QStringLiteral("Create Account")));
    _create->setObjectName(QStringLiteral("createAccountButton"));
    form->addSpacing(20);
    form->addWidget(_create);
    DesignScale::bind(_create, [this](const DesignScale& scale) { _create->setFixedHeight(scale.h(50)); });

    form->addSpacing(22);
    form->addWidget(dividerWithCaption(Lang::translate(QStringLiteral("FIRST TIME SETUP"))));
    form->addLinkLine(Lang::translate(QStringLiteral("Already have an account? ")),
                      Lang::translate(QStringLiteral("Login")), QStringLiteral("loginLink"), [this] {
                          // The registration stays beneath the login.
                          if (AppNavigator* navigator = AppNavigator::of(this)) {
                              navigator->pushNamed(AppRoutes::login);
                          }
                      });
    form->addFooter();
    form->finish();

    auto* illustration = new AuthIllustration(
        Lang::translate(QStringLiteral("Welcome to Vazurir POS 🚀")),
        Lang::translate(QStringLiteral("Create your account and start selling in minutes — products, sales, "
                                       "customers and reports, all in one place.")),
        {Lang::translate(QStringLiteral("Inventory")), Lang::translate(QStringLiteral("Reports")),
         Lang::translate(QStringLiteral("Receipts"))},
        this);
    AuthForm::splitScreen(this, form, illustration);

    // The signal below tells only of later changes, so a provider that is already loading has to
    // be read once here.
    _create->setBusy(users.isLoading());
    // The raw pointer in the capture belongs to the sender itself, and Qt drops the connection
    // when the sender or this screen is destroyed, so the lambda does not run after either.
    connect(&users, &UserProvider::changed, this,
            [this, held = &users] { _create->setBusy(held->isLoading()); });
    connect(_create, &QPushButton::clicked, this,
            [this] { DetachedTask::start(registerOwner(), QStringLiteral("Owner registration")); });
}

// Checks the form, registers the owner and moves on to the login. Each failed check shows one
// warning and ends the run before anything is sent, leaving the fields as they were typed.
QCoro::Task<void> RemoteRegisterScreen::registerOwner() {
    if (!_users || _create->isBusy()) {
        co_return;
    }
    // The first failing check wins: an empty email together with two different passwords brings up
    // only this warning. The confirmation is not tested here, since an empty one differs from a
    // filled password and is caught by the next check.
    if (_name->text().isEmpty() || _username->text().isEmpty() || _email->text().isEmpty() ||
        _password->text().isEmpty()) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Please fill all fields")));
        co_return;
    }
    if (_password->text() != _confirm->text()) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Passwords do not match")));
        co_return;
    }
    if (!_terms->isChecked()) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Please accept terms and privacy")));
        co_return;
    }
    // The user can leave the screen while the coroutine is suspended. This weak pointer turns null
    // then, and it has to be tested after every co_await before a member or this is used.
    QPointer<RemoteRegisterScreen> self(this);
    UserProvider& users = *_users;
    // Email, name and username lose the spaces around them, while the password goes exactly as
    // typed because spaces may be part of it.
    const bool registered = co_await users.ownerRegister(_email->text().trimmed(), _name->text().trimmed(),
                                                         _password->text(), _username->text().trimmed());
    if (!self) {
        co_return;
    }
    // The provider's own message is shown when it has one, with a general text as the fallback.
    // The form stays open for another try.
    if (!registered) {
        AppNotifier::error(
            this, Lang::translate(users.errorMessage().value_or(QStringLiteral("Registration failed"))));
        co_return;
    }
    AppNotifier::success(this, Lang::translate(QStringLiteral("Registered successfully!")));
    // The pause leaves the success message readable before the screen changes. The screen may be
    // closed during it, hence the second test of self.
    co_await QCoro::sleepFor(AuthTimings::afterSuccess);
    if (!self) {
        co_return;
    }
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        // Unlike the login link, which pushes the login on top, this replaces the finished form,
        // so the login does not lie above it.
        navigator->pushReplacementNamed(AppRoutes::login);
    }
}

void RemoteRegisterScreen::openPage(const QString& address) {
    // openUrl returns false when the desktop could not open the address. Showing the address in
    // the bar lets the user type it into a browser by hand.
    if (!QDesktopServices::openUrl(QUrl(address))) {
        showMessageBar(QStringLiteral("Could not open: ") + address);
    }
}

// Shows text in a bar centred near the bottom edge for four seconds. The label is made on the
// first use and reused afterwards, so a later message replaces the text of an earlier one.
void RemoteRegisterScreen::showMessageBar(const QString& text) {
    if (_messageBar == nullptr) {
        _messageBar = new QLabel(this);
        _messageBar->setObjectName(QStringLiteral("messageBar"));
        _messageBar->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    }
    // The style is set on each call, so the bar takes the scale and theme colour that hold at that
    // moment.
    const DesignScale& scale = DesignScale::instance();
    _messageBar->setStyleSheet(QStringLiteral("background: %1; color: #FFFFFF; padding: %2px %3px;"
                                              " border-radius: %4px; font-size: %5px;")
                                   .arg(AppTheme::text().name())
                                   .arg(scale.h(12))
                                   .arg(scale.w(18))
                                   .arg(scale.r(8))
                                   .arg(scale.font(14)));
    _messageBar->setText(text);
    // The label must take its new size before it is placed, since the position is worked out from
    // it. In a screen of 1000 by 700, a bar of 300 by 40 with a margin of 20 lands at x 350, y
    // 640.
    _messageBar->adjustSize();
    const int margin = scale.h(20);
    _messageBar->move((width() - _messageBar->width()) / 2, height() - _messageBar->height() - margin);
    // The bar is a free child outside the layout: raise puts it above its siblings, and show is
    // needed because a child added to a visible parent starts hidden.
    _messageBar->raise();
    _messageBar->show();
    QPointer<QLabel> bar(_messageBar);
    // The label is the timer's context, so the call is dropped if the screen and its label are
    // destroyed before the time is up.
    QTimer::singleShot(4000, _messageBar, [bar] {
        if (bar) {
            bar->hide();
        }
    });
}
