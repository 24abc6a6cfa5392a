/*
 * Builds the strip at the bottom of the till, with two credit lines at the left and two contact
 * items with a thin divider between them at the right. A helper makes each contact item and
 * returns its text label, which the constructor keeps for the accessors. Sizes and colours come
 * last, in the callback given to DesignScale, when the labels already carry the names and
 * properties that its style sheet selects by.
 */
#include "desktop_screens/pos/pos_footer.h"

#include "core/shell/app_config.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QColor footerChatGreen(0x25, 0xD3, 0x66);
} // namespace

PosFooter::PosFooter(QWidget* parent)
    : QWidget(parent)
    , _copyright(new QLabel(
          QStringLiteral("© 2026 ") + Lang::translate(QString::fromLatin1(AppConfig::makerName)), this))
    , _developer(new QLabel(this)) {
    setObjectName(QStringLiteral("posFooter"));
    // A plain QWidget subclass does not paint the background and border of its style sheet without
    // this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    _copyright->setObjectName(QStringLiteral("footerCopyright"));
    _developer->setObjectName(QStringLiteral("footerDeveloper"));
    _developer->setTextFormat(Qt::RichText);
    // The label reads its text as rich text, so the translated words are escaped before the
    // coloured span is joined on; a "<" in a translation would otherwise start a tag.
    _developer->setText(Lang::translate(QStringLiteral("Developed by ")).toHtmlEscaped() +
                        QStringLiteral("<span style=\"color:%1; font-weight:700;\">%2</span>")
                            .arg(AppTheme::primary().name(), QString::fromLatin1(AppConfig::makerName)));

    auto* credits = new QVBoxLayout;
    credits->setSpacing(2);
    // Equal stretches above and below keep the two lines together, centred in the strip's height.
    credits->addStretch(1);
    credits->addWidget(_copyright);
    credits->addWidget(_developer);
    credits->addStretch(1);

    auto* contacts = new QHBoxLayout;
    _email = _addContactItem(contacts, QStringLiteral("mail"), AppTheme::textMuted(),
                             QString::fromLatin1(AppConfig::makerEmail), false);
    _email->setObjectName(QStringLiteral("footerEmail"));
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("footerDivider"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::border().name()));
    contacts->addWidget(divider);
    _phones =
        _addContactItem(contacts, QStringLiteral("chat"), footerChatGreen, AppConfig::makerPhoneLine(), true);
    _phones->setObjectName(QStringLiteral("footerPhones"));

    auto* row = new QHBoxLayout(this);
    row->addLayout(credits);
    // Takes up the spare width, which holds the credits to the left and the contacts to the right.
    row->addStretch(1);
    row->addLayout(contacts);
    DesignScale::bind(this, [this, row, contacts, divider](const DesignScale& scale) {
        setMinimumHeight(scale.h(minimumDesignHeight));
        row->setContentsMargins(scale.w(24), scale.h(10), scale.w(24), scale.h(10));
        contacts->setSpacing(scale.w(16));
        divider->setFixedHeight(scale.h(24));
        // The placeholders are filled in order: the first call takes %1 and %2 together, the next
        // puts the font size into each %3, the last sets %4. Moving a call, or renumbering one
        // placeholder alone, would put a colour where a size belongs.
        setStyleSheet(
            QStringLiteral("#posFooter { background: #FFFFFF; border-top: 1px solid %1; }"
                           "#footerCopyright { color: %2; font-size: %3px; }"
                           "#footerDeveloper { color: %2; font-size: %3px; }"
                           "QLabel[contact=\"plain\"] { color: %2; font-size: %3px; }"
                           "QLabel[contact=\"bold\"] { color: %4; font-size: %3px; font-weight: 700; }")
                .arg(AppTheme::border().name(), AppTheme::textMuted().name())
                .arg(scale.font(13))
                .arg(AppTheme::text().name()));
    });
}

QLabel* PosFooter::_addContactItem(QHBoxLayout* row, const QString& icon, const QColor& iconColour,
                                   const QString& text, bool isBold) {
    auto* item = new QHBoxLayout;
    item->setSpacing(6);
    auto* picture = new QLabel(this);
    picture->setPixmap(AppIcons::pixmap(icon, iconColour, DesignScale::instance().r(18)));
    auto* label = new QLabel(text, this);
    // The style sheet picks the colour and weight by this property, not by the object name, so the
    // two words must match its selectors.
    label->setProperty("contact", isBold ? QStringLiteral("bold") : QStringLiteral("plain"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    item->addWidget(picture);
    item->addWidget(label);
    // The labels already have the strip as parent, so this hands over only the layout; the row may
    // still be without a widget of its own.
    row->addLayout(item);
    return label;
}
