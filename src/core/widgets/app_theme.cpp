/*
 * Turns the style sheet resource into the one the application uses, by filling in pixel sizes for
 * the current design scale and colours from the palette. apply() registers the resources first,
 * because styleSheet() reads the file on its first call and keeps that text, then sets the font,
 * the event filter and the sheet. Later scale changes only repeat the filling in.
 */
#include "core/widgets/app_theme.h"

#include "core/widgets/design_scale.h"
#include "core/widgets/left_aligned_text.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QTimer>

namespace {
// A file that can't be opened gives an empty sheet, which the caller then keeps for the whole run.
QString loadSheet() {
    QFile file(QStringLiteral(":/theme.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}
} // namespace

void AppTheme::loadResources() {
    // The macro must be used outside any namespace, so this call can't move into the anonymous one
    // above.
    Q_INIT_RESOURCE(screens);
}

QString AppTheme::styleSheet() {
    static const QString sheet = loadSheet();
    const DesignScale& scale = DesignScale::instance();
    // Matches whole and decimal numbers, such as "@px(14)" and "@px(1.5)"; anything else, such as
    // "@px(-2)", stays in the sheet as written.
    static const QRegularExpression sizes(QStringLiteral(R"(@px\((\d+(?:\.\d+)?)\))"));
    QString result;
    qsizetype last = 0;
    for (auto it = sizes.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += sheet.mid(last, match.capturedStart() - last);
        result += QString::number(scale.font(match.captured(1).toDouble())) + QStringLiteral("px");
        last = match.capturedEnd();
    }
    result += sheet.mid(last);
    // Longer names first, so that "@primary" does not eat "@primaryDark".
    const std::pair<const char*, QColor> colours[] = {
        {"@primaryMuted", QColor(0x67, 0xC3, 0xD6)}, {"@primaryLight", primaryLight()},
        {"@primarySoft", primarySoft()},              {"@primaryDark", primaryDark()},
        {"@primary", primary()},                      {"@background", background()},
        {"@surface", surface()},                      {"@textMuted", textMuted()},
        {"@text", text()},                            {"@borderStrong", borderStrong()},
        {"@border", border()},                        {"@danger", danger()},
    };
    // Each pass works on the text the one before left: with "@text" first, "@textMuted" would end
    // up as "#0F172AMuted".
    for (const auto& [name, colour] : colours) {
        result.replace(QLatin1String(name), colour.name(QColor::HexRgb).toUpper());
    }
    return result;
}

void AppTheme::apply(QApplication& app) {
    loadResources();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans")));
    app.installEventFilter(new LeftAlignedText(&app));
    app.setStyleSheet(styleSheet());
    // Re-styling is costly: follow the scale once the window has stopped changing size.
    auto* debounce = new QTimer(&app);
    debounce->setSingleShot(true);
    debounce->setInterval(120);
    QObject::connect(debounce, &QTimer::timeout, &app, [&app] { app.setStyleSheet(styleSheet()); });
    // Each change restarts the timer: changes at 0, 50 and 100 ms lead to one new sheet, at about
    // 220 ms.
    QObject::connect(&DesignScale::instance(), &DesignScale::changed, debounce, qOverload<>(&QTimer::start));
}
