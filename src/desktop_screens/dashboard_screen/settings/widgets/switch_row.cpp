/*
 * Lays out a settings line with a switch and keeps its colours in step with whether the row is
 * available. Clicks and program updates take separate paths: a click is passed on as flipped(),
 * while showValue() sets the switch with its signals blocked. Both showValue() and the scale
 * callback end in restyle(), which reads the stored availability.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/switch_row.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

SwitchRow::SwitchRow(const QString& objectName, const QString& title, const QString& line,
                     const QString& icon, QWidget* parent)
    : QFrame(parent)
    , _toggle(new ToggleSwitch(this))
    , _title(new QLabel(title, this)) {
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground, true);
    _toggle->setObjectName(objectName + QStringLiteral("Switch"));
    _title->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    // Stays null when no icon is named; the scale callback below captures it and tests for that.
    QLabel* glyph = nullptr;
    if (!icon.isEmpty()) {
        glyph = new QLabel(this);
        row->addWidget(glyph, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(_title);
    if (!line.isEmpty()) {
        auto* under = new QLabel(line, this);
        under->setProperty("role", "muted");
        under->setWordWrap(true);
        texts->addWidget(under);
    }
    row->addLayout(texts, 1);
    row->addWidget(_toggle, 0, Qt::AlignVCenter);
    connect(_toggle, &ToggleSwitch::clicked, this, [this](bool on) { emit flipped(on); });
    DesignScale::bind(this, [this, row, glyph, icon](const DesignScale& scale) {
        row->setContentsMargins(scale.w(14), scale.h(8), scale.w(14), scale.h(8));
        row->setSpacing(scale.w(12));
        if (glyph != nullptr) {
            glyph->setPixmap(AppIcons::pixmap(icon, AppTheme::primary(), scale.r(22)));
        }
        _toggle->setFixedSize(_toggle->sizeHint());
        restyle();
    });
}

void SwitchRow::showValue(bool on, bool available) {
    _available = available;
    // Blocks the switch's signals until the function returns, so a value shown from stored data is
    // not taken for a user's flip.
    const QSignalBlocker quiet(_toggle);
    _toggle->setChecked(on);
    _toggle->setEnabled(available);
    restyle();
}

bool SwitchRow::isOn() const {
    return _toggle->isChecked();
}

void SwitchRow::restyle() {
    const DesignScale& scale = DesignScale::instance();
    // The selector names this object, so the background and the rounding do not spread to the
    // labels and the switch inside. The object name must therefore be set before this runs.
    setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
            .arg(objectName(), _available ? AppTheme::surface().name() : AppTheme::background().name())
            .arg(scale.r(10)));
    _title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                              .arg(_available ? AppTheme::text().name() : AppTheme::textMuted().name()));
}
