#pragma once

#include "support/painted_texts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QWidget>

namespace test_support {

// What a shown widget painted on the screen since a moment: the region of every paint the window
// gave it (not a render) is noted, and its texts are the texts drawn there, drawn again into a
// recording device. A widget not painted again since shows no text at all, whatever it would draw.
class RepaintedTexts : public QObject {
public:
    explicit RepaintedTexts(QWidget* widget)
        : _widget(widget) {
        widget->installEventFilter(this);
    }
    RepaintedTexts(const RepaintedTexts&) = delete;
    RepaintedTexts& operator=(const RepaintedTexts&) = delete;

    // The paints so far are forgotten once the window has handled what waits.
    void forget() {
        QCoreApplication::processEvents();
        _region = QRegion();
    }

    // The texts of the region painted since forget(), where the widget draws them.
    QList<PaintedText> painted() {
        if (!_widget || _region.isEmpty()) {
            return {};
        }
        PaintedTexts device;
        _rendering = true;
        _widget->render(&device, QPoint(), _region, QWidget::DrawChildren);
        _rendering = false;
        return device.texts();
    }

    // The texts of the region painted since forget().
    QStringList texts() {
        QStringList texts;
        for (const PaintedText& text : painted()) {
            texts << text.text;
        }
        return texts;
    }

    // Whether a text painted since forget() holds the part.
    bool shows(const QString& part) {
        for (const QString& text : texts()) {
            if (text.contains(part)) {
                return true;
            }
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!_rendering && watched == _widget && event->type() == QEvent::Paint) {
            _region += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _widget;
    QRegion _region;
    bool _rendering = false;
};

} // namespace test_support

using test_support::RepaintedTexts;
