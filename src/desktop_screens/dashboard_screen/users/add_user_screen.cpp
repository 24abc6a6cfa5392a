/*
 * Builds a form for a new sub-user, checks what was typed and hands the result to the
 * UserAdministrationProvider. The first show queues checkAccess(), which turns away a user without
 * the needed rights through closeScreen(). A press on the register button starts registerUser():
 * it validates the fields in order, takes a snapshot through newUser() and the permission matrix,
 * and awaits the provider. A refusal leaves the form as typed; a success empties it, reloads the
 * users and closes the screen after a delay. While _registering is set, that coroutine alone
 * decides the button's busy state.
 */
#include "desktop_screens/dashboard_screen/users/add_user_screen.h"

#include "core/localization/app_language.h"
#include "core/localization/enter_hint.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/values/input_validator.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/icon_line_edit.h"
#include "core/widgets/status_chip.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_view.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString addUserText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// A missing provider and an empty session both give false, so callers need no null check of their
// own first. checkAccess() relies on this.
bool signedInAsAdminOrOwner(const UserProvider* users) {
    return users != nullptr && users->currentUser() &&
           (users->currentUser()->isAdmin() || users->currentUser()->isOwner());
}

// A text field with its label above it and the hint made from the label.
QWidget* addUserField(const char* label, IconLineEdit* field) {
    // The label above the field is translated here, but EnterHint::of() is given the untranslated
    // text; handing it the translated one would change its input with the language.
    const QString shown = addUserText(label);
    field->setPlaceholderText(EnterHint::of(QString::fromUtf8(label)));
    return FormSection::labelled(shown, field);
}
} // namespace

// The widgets are made first and the signals connected last, so each handler finds the members it
// uses already set. Neither provider is owned here: both are held through QPointer, which turns
// null if one is destroyed before the screen.
AddUserScreen::AddUserScreen(const FrameHolders& frame, UserAdministrationProvider& administration,
                             QWidget* parent)
    : QWidget(parent)
    , _signedIn(&frame.user)
    , _administration(&administration) {
    setObjectName(QStringLiteral("AddUserScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ManagementPage(frame, QStringLiteral("Register User"), addUserText("Register New User"),
                                    addUserText("Dashboard > Register User"), this);
    layout->addWidget(page);
    auto* adminMode = new StatusChip(QStringLiteral("adminMode"));
    adminMode->setState(QStringLiteral("admin"), addUserText("Admin Mode"), true);
    // Read once, at construction; the chip does not follow a later change of the signed-in user.
    adminMode->setVisible(signedInAsAdminOrOwner(_signedIn));
    page->addHeadingAction(adminMode);
    QPushButton* back = page->addHeadingButton(addUserText("Back"), QStringLiteral("backFromAddUser"),
                                               QString(), QStringLiteral("arrow_back"), AppTheme::text());

    // User Information.
    QVBoxLayout* information = nullptr;
    // card() hands out the layout for its contents through the last argument, so it has to run
    // before anything is added to information.
    page->body()->addWidget(
        FormSection::card(addUserText("User Information"), QStringLiteral("person"), &information));
    _name = new IconLineEdit(QString(), QStringLiteral("person"));
    _name->setObjectName(QStringLiteral("newUserName"));
    _identifier = new IconLineEdit(QString(), QStringLiteral("person"));
    _identifier->setObjectName(QStringLiteral("newUserIdentifier"));
    information->addWidget(
        FormSection::row({addUserField("Name", _name), addUserField("Username or Email", _identifier)}, 2));
    _role = new QComboBox;
    _role->setObjectName(QStringLiteral("newUserRole"));
    // The translated text is for display; the item data, "admin" or "staff", is what newUser()
    // stores as the role whatever the language.
    _role->addItem(AppIcons::icon(QStringLiteral("admin"), AppTheme::primary()), addUserText("Admin"),
                   QStringLiteral("admin"));
    _role->addItem(AppIcons::icon(QStringLiteral("person"), AppTheme::primary()), addUserText("Staff"),
                   QStringLiteral("staff"));
    // Index 1 is Staff, so a role box left alone does not register an admin. resetForm() uses the
    // same index, and both depend on the order in which the items are added.
    _role->setCurrentIndex(1);
    information->addWidget(FormSection::row({FormSection::labelled(addUserText("Role"), _role), nullptr}, 2));

    // Password.
    QVBoxLayout* password = nullptr;
    page->body()->addWidget(FormSection::card(addUserText("Password"), QStringLiteral("lock"), &password));
    _password = IconLineEdit::password(QString());
    _password->setObjectName(QStringLiteral("newUserPassword"));
    _confirmation = IconLineEdit::password(QString());
    _confirmation->setObjectName(QStringLiteral("newUserConfirmation"));
    password->addWidget(FormSection::row(
        {addUserField("Password", _password), addUserField("Confirm Password", _confirmation)}, 2));
    // Stays hidden until registerUser() finds the identifier invalid.
    _identifierMessage = new QLabel;
    _identifierMessage->setObjectName(QStringLiteral("identifierMessage"));
    _identifierMessage->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger().name()));
    _identifierMessage->hide();
    password->addWidget(_identifierMessage);

    // Module Permissions.
    QVBoxLayout* rights = nullptr;
    page->body()->addWidget(
        FormSection::card(addUserText("Module Permissions"), QStringLiteral("shield"), &rights));
    _matrix = new PermissionMatrixModel(PermissionMatrixModel::Labels::capitalised, false,
                                        PermissionMatrixModel::heldBy(_signedIn.data()), this);
    _matrixView = new PermissionMatrixView(_matrix, 2, 0);
    _matrixView->setObjectName(QStringLiteral("newUserMatrix"));
    rights->addWidget(_matrixView);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(addUserText("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelAddUser"));
    cancel->setCursor(Qt::PointingHandCursor);
    _register = new BusyButton(addUserText("Register User"));
    _register->setObjectName(QStringLiteral("registerUser"));
    _register->setProperty("variant", "primary");
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(_register);
    page->body()->addLayout(buttons);
    page->body()->addStretch();

    // The local pointers are captured by value because the function may run after the constructor
    // has returned, when references to its locals would dangle.
    DesignScale::bind(this, [=, this](const DesignScale& scale) {
        page->body()->setSpacing(scale.h(20));
        adminMode->setSizes(scale.h(36), scale.r(16), scale.font(13), scale.w(12));
        _register->setMinimumWidth(scale.w(170));
        _register->setFixedHeight(scale.h(44));
        cancel->setFixedHeight(scale.h(44));
    });

    // Other work of the provider, such as loading the users, shows on the button too. During a
    // registration the handler holds back: a change with isLoading() false would otherwise free
    // the button before registerUser() has its answer.
    if (QPointer<UserAdministrationProvider> users = _administration.data()) {
        connect(users, &UserAdministrationProvider::changed, this, [this, users] {
            if (users && !_registering) {
                _register->setBusy(users->isLoading());
            }
        });
    }
    connect(back, &QPushButton::clicked, this, &AddUserScreen::closeScreen);
    connect(cancel, &QPushButton::clicked, this, &AddUserScreen::closeScreen);
    connect(_register, &QPushButton::clicked, this,
            [this] { DetachedTask::start(registerUser(), QStringLiteral("Register user")); });
}

// Qt can send a show event more than once, for instance when a minimised window is restored;
// _shown keeps the access check to the first.
void AddUserScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_shown) {
        return;
    }
    _shown = true;
    // After the first frame.
    QTimer::singleShot(0, this, &AddUserScreen::checkAccess);
}

// Two separate conditions must hold: the role, then the "add" right on "users". The second branch
// uses the pointer unchecked because a null one has already ended in the first.
void AddUserScreen::checkAccess() {
    const UserProvider* users = _signedIn.data();
    if (!signedInAsAdminOrOwner(_signedIn)) {
        AppNotifier::error(this, addUserText("Only admin or owner can register new users"));
        closeScreen();
    } else if (!users->hasPermission(QStringLiteral("users"), QStringLiteral("add"))) {
        AppNotifier::error(this, addUserText("You don't have permission to add users."));
        closeScreen();
    }
}

// Does nothing unless this screen is the navigator's current page. The delayed close after a
// registration needs that: if the user has pressed Back within the delay, a second pop would
// remove the page underneath.
void AddUserScreen::closeScreen() {
    AppNavigator* navigator = AppNavigator::of(this);
    if (navigator == nullptr || navigator->currentPage() != this) {
        return;
    }
    if (navigator->canPop()) {
        navigator->pop();
    } else {
        // With nothing below to return to, the users page takes this screen's place.
        navigator->pushReplacementNamed(AppRoutes::users);
    }
}

// Fills either the e-mail or the username, depending on isEmail(). Typing " cashier1 " gives the
// username "cashier1" and a null e-mail. The identifier is trimmed, while the name and password
// are taken exactly as typed.
User AddUserScreen::newUser() const {
    User user;
    const QString identifier = _identifier->text().trimmed();
    if (InputValidator::isEmail(identifier)) {
        user.email = identifier;
    } else {
        user.username = identifier;
        user.email = QString();
    }
    user.name = _name->text();
    user.password = _password->text();
    user.role = _role->currentData().toString();
    user.status = true;
    user.createdOn = QDateTime::currentDateTime();
    user.isSynced = 0;
    return user;
}

// Also hides both passwords again, so the next one typed does not appear in plain text because the
// last one was revealed.
void AddUserScreen::resetForm() {
    for (IconLineEdit* field : {_name, _identifier, _password, _confirmation}) {
        field->clear();
    }
    _role->setCurrentIndex(1);
    _password->setRevealed(false);
    _confirmation->setRevealed(false);
    _identifierMessage->clear();
    _identifierMessage->hide();
}

// Each check that fails reports its own message and ends the attempt, so the user sees one problem
// at a time and the provider is not called. The flag at the top ignores a second press while a
// registration is running.
QCoro::Task<void> AddUserScreen::registerUser() {
    if (_registering) {
        co_return;
    }
    if (_name->text().isEmpty() || _password->text().isEmpty()) {
        AppNotifier::error(this, addUserText("Please fill all fields"));
        co_return;
    }
    if (_identifier->text().isEmpty()) {
        AppNotifier::error(this, addUserText("An email or a username is required"));
        co_return;
    }
    const std::optional<QString> identifierMessage = InputValidator::validateIdentifier(_identifier->text());
    // Runs for a valid identifier as well: the empty text and the hidden label remove the message
    // of an earlier attempt.
    _identifierMessage->setText(identifierMessage.value_or(QString()));
    _identifierMessage->setVisible(identifierMessage.has_value());
    if (identifierMessage) {
        AppNotifier::error(this, *identifierMessage);
        co_return;
    }
    if (_password->text() != _confirmation->text()) {
        AppNotifier::error(this, addUserText("Passwords do not match"));
        co_return;
    }
    // The screen or the provider can be destroyed while the coroutine is suspended; these pointers
    // are how it finds out after resuming.
    QPointer<AddUserScreen> self(this);
    QPointer<UserAdministrationProvider> users(_administration.data());
    if (!users) {
        co_return;
    }
    // Copied before the wait, so edits made to the form meanwhile do not alter what is registered.
    // Both copies live in the coroutine's frame and outlast the awaited call.
    const User user = newUser();
    const PermissionMatrix rights = _matrix->matrix();
    _registering = true;
    _register->setBusy(true);
    const bool created = co_await users->createSubUserWithPermissions(rights, user);
    // Must come before any member is touched, since `this` is dangling once the screen is gone.
    if (!self) {
        co_return;
    }
    _registering = false;
    _register->setBusy(false);
    if (!created) {
        // Without a message from the provider, or without the provider itself, the general text is
        // shown.
        const std::optional<QString> message = users ? users->errorMessage() : std::nullopt;
        AppNotifier::error(this, message ? Lang::translate(*message) : addUserText("Registration failed"));
        co_return;
    }
    AppNotifier::success(this, addUserText("User registered successfully!"));
    // Emptied before the delayed close, so another press in that second stops at the check for
    // empty fields instead of registering the same user twice.
    resetForm();
    if (users) {
        // Started without waiting, so the closing delay does not depend on how long the reload
        // takes.
        DetachedTask::start(users->loadUsers(), QStringLiteral("Users"));
    }
    // The screen is the timer's context object, so the call is dropped if it is destroyed before
    // closeDelayMs has passed.
    QTimer::singleShot(closeDelayMs, this, &AddUserScreen::closeScreen);
}
