#include "desktop_screens/dashboard_screen/settings/widgets/software_update_section.h"

#include "core/app_version.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SoftwareUpdateSection::SoftwareUpdateSection(QWidget* parent)
    : QWidget(parent)
    , _button(new BusyButton(SettingsControls::text("Check for updates"))) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("softwareUpdateSection"), "Software Update", QStringLiteral("download"));
    auto* version =
        new QLabel(SettingsControls::text("Current version") + QStringLiteral(": ") + AppVersion::text());
    version->setObjectName(QStringLiteral("currentVersion"));
    version->setProperty("role", "muted");
    _button->setObjectName(QStringLiteral("checkForUpdatesButton"));
    _button->setIcon(AppIcons::icon(QStringLiteral("refresh"), Qt::white));
    auto* row = new QHBoxLayout;
    row->addWidget(version, 1);
    row->addWidget(_button);
    content->addLayout(row);
    connect(_button, &QPushButton::clicked, this, &SoftwareUpdateSection::checkRequested);
}

void SoftwareUpdateSection::setChecking(bool checking) {
    _button->setBusy(checking);
}
