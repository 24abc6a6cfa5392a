/*
 * Shows the shop's logo and company name and follows the settings store. Each change runs
 * _refresh, which updates the name, leaves an unchanged logo alone, and otherwise puts up a
 * placeholder and checks the new path. A path that passes goes to the _loadLogo coroutine, and a
 * generation number shared by the two methods lets only the latest request change the picture.
 */
#include "desktop_screens/pos/pos_header_brand.h"

#include "core/shell/detached_task.h"
#include "core/localization/app_language.h"
#include "core/documents/picture_file.h"
#include "core/network/logo_validator.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/progress_ring.h"
#include "providers/settings_provider.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int brandLogoBox = 50;

// Anything without one of these two prefixes is handled by _refresh as a path on disk.
bool isWebAddress(const QString& path) {
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

} // namespace

PosHeaderBrand::PosHeaderBrand(SettingsProvider* settings, QWidget* parent)
    : QWidget(parent)
    , _settings(settings)
    , _logo(new QLabel)
    , _spinner(new ProgressRing(AppTheme::textMuted(), 20))
    , _name(new QLabel) {
    setObjectName(QStringLiteral("posHeaderBrand"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("headerLogoBox"));
    box->setFixedSize(brandLogoBox, brandLogoBox);
    box->setStyleSheet(QStringLiteral("#headerLogoBox { border: 1px solid #E5E7EB; border-radius: 8px; }"));
    auto* stack = new QStackedLayout(box);
    // Shows both layers at once, so the spinner can lie over the logo; the default mode shows only
    // one of them.
    stack->setStackingMode(QStackedLayout::StackAll);
    _logo->setObjectName(QStringLiteral("headerLogo"));
    _logo->setAlignment(Qt::AlignCenter);
    stack->addWidget(_logo);
    auto* spinnerHolder = new QWidget;
    auto* spinnerRow = new QHBoxLayout(spinnerHolder);
    spinnerRow->addWidget(_spinner, 0, Qt::AlignCenter);
    stack->addWidget(spinnerHolder);
    _spinner->hide();
    row->addWidget(box);

    auto* texts = new QVBoxLayout;
    _name->setObjectName(QStringLiteral("headerCompanyName"));
    _name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* caption = new QLabel(Lang::translate(QStringLiteral("Point of Sale")));
    caption->setProperty("role", "muted");
    texts->addWidget(_name);
    texts->addWidget(caption);
    row->addLayout(texts);

    _showPlaceholder();
    // Without a settings store the brand keeps its fallback name and the placeholder.
    if (_settings) {
        connect(_settings, &SettingsProvider::changed, this, [this] { _refresh(); });
    }
    _refresh();
}

void PosHeaderBrand::_refresh() {
    std::optional<QString> path;
    std::optional<QString> company;
    if (_settings) {
        const std::optional<Settings>& saved = _settings->settings();
        const Settings& draft = _settings->editCopy();
        // Each field is chosen by itself: a saved logo with no saved company name is shown beside
        // the name from the draft.
        path = saved && saved->logoPath ? saved->logoPath : draft.logoPath;
        company = saved && saved->companyName ? saved->companyName : draft.companyName;
    }
    _name->setText(company.value_or(QStringLiteral("VAZURIR")));

    const QString logoPath = path.value_or(QString());
    // The signal also comes for other settings, and this keeps them from reloading the logo. A
    // path that was refused or failed is likewise not tried again until it changes.
    if (_logoPathKnown && logoPath == _logoPath) {
        return;
    }
    _logoPathKnown = true;
    _logoPath = logoPath;
    // Raised even for an empty or refused path, so a load still under way cannot replace the
    // placeholder. If logo A started as 5 and B as 6, A's late answer finds 6 and is dropped.
    const int generation = ++_generation;
    // An outdated load returns without tidying up, so its flag and spinner are cleared here.
    _loading = false;
    _spinner->hide();
    _showPlaceholder();
    if (logoPath.isEmpty()) {
        return;
    }
    if (!isWebAddress(logoPath)) {
        // Checked as text before the disk is asked: a server's path or a share is never looked for.
        if (!PictureFile::isLocalPath(logoPath) || LogoValidator::isNetworkPath(logoPath)) {
            qWarning().noquote() << "PosHeader: logo path refused (not a file on this computer): " + logoPath;
            return;
        }
        if (!QFileInfo::exists(logoPath)) {
            qWarning().noquote() << "PosHeader: logo file not found at " + logoPath;
            return;
        }
    }
    DetachedTask::start(_loadLogo(logoPath, generation), QStringLiteral("Header logo"));
}

void PosHeaderBrand::_showPlaceholder() {
    _logo->setPixmap(AppIcons::pixmap(QStringLiteral("image"), AppTheme::textMuted(), 24));
    _showsLogo = false;
}

// The path is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<void> PosHeaderBrand::_loadLogo(QString path, int generation) {
    QPointer<PosHeaderBrand> self(this);
    _loading = true;
    const bool remote = isWebAddress(path);
    // Only a web address shows the spinner; a local file keeps the placeholder until its bytes are
    // read.
    if (remote) {
        _logo->clear();
        _spinner->show();
    }
    const std::optional<QByteArray> bytes = co_await LogoValidator::getValidImage(path);
    if (!self || generation != _generation) {
        co_return; // gone, or another logo was asked for meanwhile
    }
    _loading = false;
    _spinner->hide();
    QPixmap picture;
    // No bytes, or bytes that are not a readable picture, lead back to the placeholder.
    if (bytes && picture.loadFromData(*bytes)) {
        const qreal ratio = devicePixelRatioF();
        // Leaves 4 units free on each side: 50 - 8 = 42. On a screen with ratio 2 the picture is
        // scaled to fit 84 pixels and then marked with that ratio, so it still takes up 42 but
        // stays sharp.
        const int side = static_cast<int>((brandLogoBox - 8) * ratio);
        picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        _logo->setPixmap(picture);
        _showsLogo = true;
    } else {
        _showPlaceholder();
    }
    // Sent for a shown logo and for a failed load, but not for empty, refused or overtaken paths.
    emit logoSettled();
}
