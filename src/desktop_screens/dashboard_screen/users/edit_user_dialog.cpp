/*
 * Lets a signed-in user change the name, role and module rights of an existing user. The dialog
 * opens on a spinner; loadRights(), queued by the constructor, fills the permission matrix,
 * switches to the form and enables saving if the rights could be read. save() then builds the
 * changed user through editedUser(), sends it with the whole matrix to the
 * UserAdministrationProvider and awaits the answer. Success closes the dialog, runs the caller's
 * callback and reports on the parent; a refusal or an exception leaves the dialog open with the
 * input intact.
 */
#include "desktop_screens/dashboard_screen/users/edit_user_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_view.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The order sets the indexes of the role box, and the first entry is the one chosen for a role
// that is not listed.
const QStringList editRoles{QStringLiteral("staff"), QStringLiteral("admin")};

QString editUserText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// Kept in English and passed through editUserText() where they are shown, so the wording here is
// also the text handed to the translation.
const char* const nameAndRoleStayHere =
    "A change of name or role stays on this computer: the account server keeps the name and role it "
    "has, and other computers show those. Changes of rights are sent.";
const char* const nameOrRoleKeptHere = "User updated. A change of name or role stays on this computer.";

} // namespace

// Both providers are held through pointers that loadRights() and save() test before use, while the
// user is copied, so the caller's object need not outlive the call. Sizes are read from the scale
// once, so an open dialog keeps the ones it started with.
EditUserDialog::EditUserDialog(UserProvider& signedIn, UserAdministrationProvider& administration,
                               const User& user, std::function<void()> afterUpdate, QWidget* parent)
    : QDialog(parent)
    , _signedIn(&signedIn)
    , _administration(&administration)
    , _user(user)
    , _afterUpdate(std::move(afterUpdate)) {
    setObjectName(QStringLiteral("editUserDialog"));
    setWindowTitle(editUserText("Edit User"));
    setModal(true);
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(28), scale.h(22), scale.w(28), scale.h(20));
    column->setSpacing(scale.h(12));

    // Header.
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("edit"), AppTheme::primary(), scale.r(24)));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(editUserText("Edit User"), this);
    title->setProperty("role", "heading");
    auto* subtitle = new QLabel(editUserText("Update user info and permissions"), this);
    subtitle->setProperty("role", "muted");
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeEditUser"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    close->setProperty("variant", "closeCircle");
    close->setCursor(Qt::PointingHandCursor);
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addSpacing(scale.w(10));
    head->addLayout(titles, 1);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(FormSection::rule(this));

    // Body: a spinner while the rights are read, then the form.
    _body = new QStackedWidget(this);
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("editUserLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), 36, loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editUserForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, scale.w(8), 0);
    form->setSpacing(scale.h(16));

    QVBoxLayout* information = nullptr;
    form->addWidget(
        FormSection::card(editUserText("User Information"), QStringLiteral("person"), &information));
    _name = new QLineEdit(user.name);
    _name->setObjectName(QStringLiteral("editUserName"));
    _name->setPlaceholderText(editUserText("Enter name"));
    // A local variable is enough: the field is read-only and save() does not read it, so the login
    // stays as it was.
    auto* identifier = new QLineEdit(user.login());
    identifier->setObjectName(QStringLiteral("editUserIdentifier"));
    identifier->setPlaceholderText(editUserText("Email or Username"));
    identifier->setReadOnly(true);
    identifier->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; }").arg(AppTheme::background().name()));
    _role = new QComboBox;
    _role->setObjectName(QStringLiteral("editUserRole"));
    for (const QString& role : editRoles) {
        // The capitals are for display; the item data keeps the role as stored, and editedUser()
        // reads the data.
        _role->addItem(role.toUpper(), role);
    }
    // indexOf() gives 1 for "admin" and -1 for a role outside the list; max() lifts the -1 to 0,
    // so the box then starts on STAFF rather than with nothing selected.
    _role->setCurrentIndex(std::max<int>(0, static_cast<int>(editRoles.indexOf(user.role))));
    information->addWidget(
        FormSection::row({FormSection::labelled(editUserText("Name"), _name),
                          FormSection::labelled(editUserText("Email / Username"), identifier)},
                         2));
    information->addWidget(
        FormSection::row({FormSection::labelled(editUserText("Role"), _role), nullptr}, 2));
    // The account server takes no change of a name or role, only rights: an account it knows keeps
    // there (and on every other computer) the name and role it has. One it does not know yet takes
    // them with its registration.
    if (user.serverId) {
        auto* localOnly = new QLabel(editUserText(nameAndRoleStayHere));
        localOnly->setObjectName(QStringLiteral("editUserLocalOnlyNote"));
        localOnly->setProperty("role", "muted");
        localOnly->setWordWrap(true);
        information->addWidget(localOnly);
    }

    QVBoxLayout* rights = nullptr;
    form->addWidget(FormSection::card(editUserText("Module Permissions"), QStringLiteral("shield"), &rights));
    _matrix = new PermissionMatrixModel(PermissionMatrixModel::Labels::words, true,
                                        PermissionMatrixModel::heldBy(_signedIn.data()), this);
    _matrixView = new PermissionMatrixView(_matrix, 1, 60);
    _matrixView->setObjectName(QStringLiteral("editUserMatrix"));
    rights->addWidget(_matrixView);
    form->addStretch();
    scroll->setWidget(content);
    _body->addWidget(scroll);
    column->addWidget(_body, 1);

    // Footer.
    column->addWidget(FormSection::rule(this));
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(editUserText("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelEditUser"));
    _save = new BusyButton(editUserText("Save Changes"));
    _save->setObjectName(QStringLiteral("saveUserChanges"));
    _save->setProperty("variant", "primary");
    _save->setMinimumWidth(scale.w(170));
    // Not before the stored rights are in the table.
    _save->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);
    setFixedWidth(scale.w(700));
    resize(scale.w(700), scale.h(860));

    // Closing does not cancel a save already under way. If the dialog is destroyed before the
    // answer arrives, save() ends without the callback or a message.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("User save")); });
    // Runs from the event loop once the constructor has returned, which gives the caller time to
    // connect to rightsLoaded().
    QTimer::singleShot(0, this, &EditUserDialog::loadRights);
}

// Ends with the form showing and rightsLoaded() emitted in every outcome, so a listener must not
// take the signal as proof of success. For a user without an id there is nothing stored to read:
// the matrix stays as constructed and saving is still allowed.
void EditUserDialog::loadRights() {
    bool loaded = true;
    UserAdministrationProvider* users = _administration.data();
    if (_user.id && users != nullptr) {
        try {
            // Collected in a local first, so an exception halfway through the rows leaves the
            // model untouched instead of half filled.
            PermissionMatrix stored;
            for (const UserPermission& row : users->getUserPermissions(*_user.id)) {
                stored.append(row.access());
            }
            _matrix->setMatrix(stored);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Failed to load permissions: " + AppError::messageOf(error);
            loaded = false;
        }
    }
    _loading = false;
    _body->setCurrentIndex(1);
    // save() passes on the complete matrix. After a failed read the table does not hold the stored
    // rights, and saving it would put the wrong ones in their place, so the button stays disabled.
    _save->setEnabled(loaded && users != nullptr);
    if (!loaded) {
        AppNotifier::error(this, editUserText("Failed to load permissions"));
    }
    emit rightsLoaded();
}

// Starts from the user given at opening and sets just the name and role, leaving the other fields
// to copyWith().
User EditUserDialog::editedUser(const QString& name) const {
    User::Changes changes;
    changes.name = name;
    changes.role = _role->currentData().toString();
    return _user.copyWith(changes);
}

// Runs one save at a time, and none before loadRights() has finished. Both flags are tested here
// as well as through the button, so the rule does not rest on the button's state.
QCoro::Task<void> EditUserDialog::save() {
    if (_saving || _loading) {
        co_return;
    }
    // The trimmed name is the one saved: "  Sam " becomes "Sam", and a name of spaces alone counts
    // as empty.
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) {
        AppNotifier::error(this, editUserText("Name is required"));
        co_return;
    }
    // Either object may disappear during the wait below, so each is tested again before it is used
    // afterwards.
    QPointer<EditUserDialog> self(this);
    QPointer<UserAdministrationProvider> users(_administration.data());
    if (!users) {
        co_return;
    }
    // Kept in a local because it is needed twice: for the update, and afterwards to tell whether
    // the name or role differs from the original.
    const User changed = editedUser(name);
    _saving = true;
    _save->setBusy(true);
    try {
        const bool updated = co_await users->updateSubUserWithPermissions(_matrix->matrix(), changed);
        if (!self) {
            co_return;
        }
        _saving = false;
        _save->setBusy(false);
        if (updated) {
            // Nothing says a change was sent that the server cannot take.
            QString told = editUserText("User updated successfully");
            // Applies just to an account with a server id. Since the comparison is with the name
            // as given at opening, removing a trailing space is already a change: "Sam " against
            // "Sam" brings the second message.
            if (_user.serverId && (changed.name != _user.name || changed.role != _user.role)) {
                told = editUserText(nameOrRoleKeptHere);
            }
            accept();
            // The callback is optional, and calling an empty std::function would throw.
            if (_afterUpdate) {
                _afterUpdate();
            }
            // accept() has hidden the dialog by now, so the notice goes to the parent; the dialog
            // itself is the fallback when it has none.
            AppNotifier::success(parentWidget() != nullptr ? parentWidget() : this, told);
        } else {
            // The holder's own words for the refusal, else the general one.
            QString shown = editUserText("Update failed");
            // The provider may have gone during the wait; the general text then stands.
            if (users) {
                if (const std::optional<QString> message = users->errorMessage()) {
                    shown = Lang::translate(*message);
                }
            }
            AppNotifier::error(this, shown);
        }
    } catch (const std::exception& error) {
        // An exception can also arrive after the dialog is destroyed; there is then no state to
        // restore and nowhere to show the error. Otherwise the flag and the button are reset, so
        // the user can try again.
        if (self) {
            _saving = false;
            _save->setBusy(false);
            // The template is translated before the message is inserted, so the lookup uses the
            // same text for every error.
            AppNotifier::error(this,
                               Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error)));
        }
    }
}
