#include "core/widgets/app_icons.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

// Whether some pixel of the picture is drawn (not transparent).
bool drawn(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The icons and pictures are drawn once for the run: a screen made again (every screen change makes
// a new side menu with its icons) and a list asking for an icon in every row get the drawings made
// before. Each is still drawn at the size and in the colour and look asked for.
class AppIconsTest : public QObject {
    Q_OBJECT

private slots:
    void drawnOnceAndShared() {
        const QIcon box = AppIcons::icon(QStringLiteral("box"), Qt::red);
        QCOMPARE(AppIcons::icon(QStringLiteral("box"), Qt::red).cacheKey(), box.cacheKey());
        QCOMPARE(box.pixmap(20).cacheKey(), AppIcons::icon(QStringLiteral("box"), Qt::red).pixmap(20).cacheKey());
        QCOMPARE(AppIcons::pixmap(QStringLiteral("cart"), Qt::blue, 24).cacheKey(),
                 AppIcons::pixmap(QStringLiteral("cart"), Qt::blue, 24).cacheKey());
        QCOMPARE(AppIcons::picture(QStringLiteral("logo_wordmark"), QSize(140, 48)).cacheKey(),
                 AppIcons::picture(QStringLiteral("logo_wordmark"), QSize(140, 48)).cacheKey());
        // Another colour or size is another drawing.
        QVERIFY(AppIcons::icon(QStringLiteral("box"), Qt::blue).cacheKey() != box.cacheKey());
        QVERIFY(AppIcons::pixmap(QStringLiteral("cart"), Qt::blue, 32).cacheKey() !=
                AppIcons::pixmap(QStringLiteral("cart"), Qt::blue, 24).cacheKey());
    }

    void drawnAsAsked_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("side");
        QTest::newRow("a list's 16") << 16 << 16;
        QTest::newRow("the side menu's 20") << 20 << 20;
        QTest::newRow("between the usual sizes") << 18 << 18;
        QTest::newRow("beyond the largest") << 100 << 64;
    }

    void drawnAsAsked() {
        QFETCH(int, asked);
        QFETCH(int, side);
        const QIcon icon = AppIcons::icon(QStringLiteral("box"), QColor(0, 128, 0));
        const QPixmap normal = icon.pixmap(asked);
        QCOMPARE(normal.size(), QSize(side, side));
        QVERIFY(drawn(normal));
        const QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        bool green = false;
        for (int y = 0; y < image.height() && !green; ++y) {
            for (int x = 0; x < image.width() && !green; ++x) {
                const QRgb pixel = image.pixel(x, y);
                green = qAlpha(pixel) == 255 && qGreen(pixel) == 128 && qRed(pixel) == 0;
            }
        }
        QVERIFY(green);
        // The disabled look is the style's, and differs from the normal one.
        const QPixmap disabled = icon.pixmap(asked, QIcon::Disabled);
        QCOMPARE(disabled.size(), normal.size());
        QVERIFY(disabled.toImage() != normal.toImage());
    }
};

QTEST_MAIN(AppIconsTest)
#include "app_icons_test.moc"
