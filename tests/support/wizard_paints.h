#pragma once

#include "desktop_screens/dashboard_screen/settings/settings_screen.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace test_support {

// Watches every paint inside the settings screen while it lives, and what each found of the first-setup
// wizard: the wizard is shown in part when one of its four cards and its footer is shown while another
// is not. A paint that found any of them shows that the wizard was on the screen, on the page (the
// frame the screen makes anew for each face and language) it then had.
class WizardPaints : public QObject {
public:
    explicit WizardPaints(SettingsScreen* screen)
        : _screen(screen) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WizardPaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    WizardPaints(const WizardPaints&) = delete;
    WizardPaints& operator=(const WizardPaints&) = delete;

    // Whether a paint found a part of the wizard shown on that page.
    bool wizardPaintedOn(const ManagementPage* page) const { return _pagesPainted.contains(page); }
    // The first paint that found the wizard in part: what was shown and what was not; empty when
    // none did.
    const QString& partial() const { return _partial; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && _screen && watched->isWidgetType() &&
            _screen->isAncestorOf(static_cast<QWidget*>(watched))) {
            look();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void look() {
        static const QStringList parts{QStringLiteral("businessSection"), QStringLiteral("receiptSection"),
                                       QStringLiteral("taxSection"), QStringLiteral("securitySection"),
                                       QStringLiteral("setupFooter")};
        QStringList shown;
        QStringList missing;
        for (const QString& name : parts) {
            const QWidget* part = _screen->findChild<QWidget*>(name);
            (part != nullptr && part->isVisible() ? shown : missing) << name;
        }
        if (shown.isEmpty()) {
            return;
        }
        _pagesPainted.insert(_screen->page());
        if (!missing.isEmpty() && _partial.isEmpty()) {
            _partial = QStringLiteral("shown: %1; not shown: %2").arg(shown.join(QStringLiteral(", ")),
                                                                      missing.join(QStringLiteral(", ")));
        }
    }

    QPointer<SettingsScreen> _screen;
    QSet<const ManagementPage*> _pagesPainted;
    QString _partial;
};

} // namespace test_support
