#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's line icons, drawn in any colour ("person", "lock", "eye", "cart"...), and its pictures.
class AppIcons {
public:
    static QIcon icon(const QString& name, const QColor& colour);
    static QPixmap pixmap(const QString& name, const QColor& colour, int size);
    // Pictures of the program: "logo", "logo_wordmark", "banner" (the banner fills the size).
    static QPixmap picture(const QString& name, const QSize& size);
};
