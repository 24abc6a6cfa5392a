/*
 * Builds the till's search row and keeps its two mode buttons, the field's hint and its leading
 * icon in step with one stored mode. A click on either button and a call from outside both go
 * through setMode, which stores the mode, redraws through _showMode and then announces a real
 * change. Typing only shows or hides the clear icon. Sizes and the style sheet are set together in
 * the DesignScale callback.
 */
#include "desktop_screens/pos/pos_search_bar.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/glass_container.h"
#include "core/widgets/search_field.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

constexpr double searchBarHeight = 48;

// A square mode button: white with a grey icon, or cyan with a white icon while it is the mode.
QPushButton* searchModeButton(const QString& name, const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setProperty("role", QStringLiteral("searchMode"));
    QIcon states;
    // QIcon shrinks a pixmap but does not enlarge it, so several sizes are held: an icon asked for
    // at 22 can come from the 24 one. The Off and On states let the checked button turn white
    // without any code swapping icons.
    for (const int size : {16, 20, 24, 32}) {
        states.addPixmap(AppIcons::pixmap(icon, AppTheme::textMuted(), size), QIcon::Normal, QIcon::Off);
        states.addPixmap(AppIcons::pixmap(icon, Qt::white, size), QIcon::Normal, QIcon::On);
    }
    button->setIcon(states);
    return button;
}

} // namespace

PosSearchBar::PosSearchBar(QWidget* parent)
    : QWidget(parent)
    , _nameMode(searchModeButton(QStringLiteral("nameModeButton"), QStringLiteral("text_fields"),
                                 Lang::translate(QStringLiteral("Name")), this))
    , _barcodeMode(searchModeButton(QStringLiteral("barcodeModeButton"), QStringLiteral("scanner"),
                                    Lang::translate(QStringLiteral("Barcode")), this))
    , _modes(new QButtonGroup(this))
    , _field(new SearchField(QString()))
    , _leading(nullptr)
    , _clear(nullptr) {
    setObjectName(QStringLiteral("posSearchBar"));
    _field->setObjectName(QStringLiteral("posSearch"));
    // The field's own trailing magnifier gives way to the mode's icon in front and the clear icon.
    _field->removeAction(_field->iconAction());
    // Added without an icon: _showMode, called at the end of the constructor, gives it the one for
    // the mode.
    _leading = _field->addAction(QIcon(), QLineEdit::LeadingPosition);
    _clear = _field->addAction(AppIcons::icon(QStringLiteral("close"), AppTheme::textMuted()),
                               QLineEdit::TrailingPosition);
    _clear->setObjectName(QStringLiteral("clearSearch"));
    _clear->setToolTip(Lang::translate(QStringLiteral("Clear")));
    // textChanged comes only with a change, so the hidden state of the empty field has to be set
    // here.
    _clear->setVisible(false);
    connect(_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { _clear->setVisible(!text.isEmpty()); });
    connect(_clear, &QAction::triggered, this, [this] {
        // The field is emptied first, so the icon is already hidden and the text already empty
        // when cleared is heard.
        _field->clear();
        emit cleared();
    });

    _modes->setExclusive(true);
    _modes->addButton(_nameMode);
    _modes->addButton(_barcodeMode);
    // Listens to clicked, not toggled: _showMode checks the buttons from code, which gives toggled
    // but never clicked, so setMode is not entered again.
    connect(_nameMode, &QPushButton::clicked, this, [this] { setMode(SearchMode::title); });
    connect(_barcodeMode, &QPushButton::clicked, this, [this] { setMode(SearchMode::barcode); });

    auto* glass = new GlassContainer(_field, 2, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_nameMode);
    row->addWidget(_barcodeMode);
    row->addWidget(glass, 1);
    DesignScale::bind(this, [this, row](const DesignScale& scale) {
        const int side = scale.r(searchBarHeight);
        const int radius = scale.r(12);
        row->setSpacing(scale.w(10));
        for (QPushButton* button : {_nameMode, _barcodeMode}) {
            button->setFixedSize(side, side);
            button->setIconSize(QSize(scale.r(22), scale.r(22)));
        }
        // The field's height follows the buttons: where r gives 48, they are 48 square and the
        // field is at least 44 high.
        setStyleSheet(
            QStringLiteral("QPushButton[role=\"searchMode\"] { background: #FFFFFF; border: 1px solid %1; "
                           "border-radius: %2px; padding: 0; min-height: 0; }"
                           "QPushButton[role=\"searchMode\"]:checked { background: %3; border-color: %3; }"
                           "QLineEdit#posSearch { background: transparent; border: none; "
                           "min-height: %4px; font-size: %5px; }")
                .arg(AppTheme::border().name())
                .arg(radius)
                .arg(AppTheme::primary().name())
                .arg(scale.r(searchBarHeight) - 4)
                .arg(scale.font(15)));
    });
    _showMode();
}

void PosSearchBar::setMode(SearchMode mode) {
    // Compared before the mode is overwritten. The signal goes out last, so a listener that reads
    // mode() gets the new one, and choosing the current mode again is silent.
    const bool changed = mode != _mode;
    _mode = mode;
    _showMode();
    if (changed) {
        emit modeChanged(mode);
    }
}

void PosSearchBar::_showMode() {
    const bool barcode = _mode == SearchMode::barcode;
    // An exclusive group refuses to uncheck its checked button. Going from name to barcode, the
    // first call may therefore do nothing, and checking the barcode button then releases the name
    // button.
    _nameMode->setChecked(!barcode);
    _barcodeMode->setChecked(barcode);
    _field->setPlaceholderText(Lang::translate(barcode ? QStringLiteral("Scan / Enter Barcode (F3)")
                                                       : QStringLiteral("Search Product (F3)")));
    _leading->setIcon(
        AppIcons::icon(barcode ? QStringLiteral("qr") : QStringLiteral("search"), AppTheme::textMuted()));
}
