#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <climits>
#include <memory>

namespace test_support {

// A text as a painter drew it: its characters exactly as drawn (an elided one ends in "…") and the
// room it took, in the device's coordinates.
struct PaintedText {
    QString text;
    QRectF area;
};

// A device that keeps the texts painted on it and nothing else, for asking what a painted control
// shows of its texts.
class PaintedTexts : public QPaintDevice {
public:
    PaintedTexts()
        : _engine(std::make_unique<Engine>(this)) {}
    ~PaintedTexts() override {
        // Pre-empts the base class, which would ask the engine while it is going.
        _engine.reset();
    }

    QPaintEngine* paintEngine() const override { return _engine.get(); }
    const QList<PaintedText>& texts() const { return _texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1000;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PaintedTexts* device)
            : QPaintEngine(QPaintEngine::PaintEngineFeatures())
            , _device(device) {}

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & QPaintEngine::DirtyTransform) {
                _transform = state.transform();
            }
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
            const QFontMetricsF metrics(item.font());
            const QRectF area(baseline.x(), baseline.y() - metrics.ascent(), item.width(),
                              metrics.ascent() + metrics.descent());
            _device->_texts.append({item.text(), _transform.mapRect(area)});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        PaintedTexts* _device;
        QTransform _transform;
    };

    std::unique_ptr<Engine> _engine;
    QList<PaintedText> _texts;
};

} // namespace test_support
