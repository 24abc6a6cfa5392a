/*
 * Shows the program's version beside a check button and switches that button between an idle and a
 * busy look. The constructor builds the card once and ends with setChecking(false), so the state
 * of the button is set in one place. A click changes nothing by itself: it emits checkRequested(),
 * and the look follows when the owner calls setChecking(). Changes of caption, icon or scale end
 * in fitButton(), which measures the button again.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/software_update_section.h"

#include "core/shell/app_version.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "providers/update_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SoftwareUpdateSection::SoftwareUpdateSection(QWidget* parent)
    : QWidget(parent)
    , _button(new QPushButton)
    , _icon(new QLabel)
    , _ring(new ProgressRing(Qt::white, 16))
    , _caption(new QLabel) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("softwareUpdateSection"),
                                                    "Software Update", QStringLiteral("download"));
    auto* version =
        new QLabel(SettingsControls::text("Current version") + QStringLiteral(": ") + AppVersion::text());
    version->setObjectName(QStringLiteral("currentVersion"));
    version->setProperty("role", "muted");

    // The button draws no text of its own: its icon (or, while checking, the ring) and its caption
    // sit in a row inside it, so the ring stands beside "Checking...".
    _button->setObjectName(QStringLiteral("checkForUpdatesButton"));
    _button->setProperty("variant", "primary");
    _button->setCursor(Qt::PointingHandCursor);
    _caption->setObjectName(QStringLiteral("checkForUpdatesCaption"));
    // These widgets lie on top of the button and would take the clicks meant for it, so mouse
    // events pass through them.
    for (QWidget* inside :
         {static_cast<QWidget*>(_icon), static_cast<QWidget*>(_ring), static_cast<QWidget*>(_caption)}) {
        inside->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    _caption->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent; font-weight: 600;"));
    auto* inside = new QHBoxLayout(_button);
    inside->addStretch();
    inside->addWidget(_icon);
    inside->addWidget(_ring);
    inside->addWidget(_caption);
    inside->addStretch();
    DesignScale::bind(_button, [this, inside](const DesignScale& scale) {
        inside->setContentsMargins(scale.w(18), 0, scale.w(18), 0);
        inside->setSpacing(scale.w(8));
        _icon->setPixmap(AppIcons::pixmap(QStringLiteral("refresh"), Qt::white, scale.r(18)));
        fitButton();
    });

    auto* row = new QHBoxLayout;
    row->addWidget(version, 1);
    row->addWidget(_button);
    content->addLayout(row);
    // The button is hidden rather than left out, so setChecking() and fitButton() still have their
    // widgets. Index 1 puts the message between the version and the button.
    if (!UpdateProvider::isSetUp()) {
        auto* notSetUp = new QLabel(SettingsControls::text(UpdateProvider::notSetUpMessage));
        notSetUp->setObjectName(QStringLiteral("updatesNotSetUp"));
        notSetUp->setProperty("role", "muted");
        row->insertWidget(1, notSetUp);
        _button->hide();
    }
    connect(_button, &QPushButton::clicked, this, &SoftwareUpdateSection::checkRequested);
    setChecking(false);
}

void SoftwareUpdateSection::setChecking(bool checking) {
    _checking = checking;
    _button->setEnabled(!checking);
    // One of the two is visible at a time, and a hidden widget takes no room in the row.
    _icon->setVisible(!checking);
    _ring->setVisible(checking);
    _caption->setText(checking ? SettingsControls::text("Checking...")
                               : SettingsControls::text("Check for updates"));
    fitButton();
}

// Polishing applies the caption's semi-bold style before it is measured, and invalidate() drops
// the layout's cached size. Without them the width could still belong to the earlier font or text.
void SoftwareUpdateSection::fitButton() {
    // The button's style gives it a minimum of its own, so its row inside does not widen it.
    _caption->ensurePolished();
    _button->layout()->invalidate();
    _button->setMinimumWidth(_button->layout()->sizeHint().width());
}

QString SoftwareUpdateSection::buttonText() const {
    return _caption->text();
}
