#pragma once

#include "support/painted_texts.h"
#include "support/repainted_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace test_support {

// What amount fields write before the figure typed in them, as a person sees it: the text of the
// label just before a field on its row, or else the text the field painted at its left since its
// paints were last forgotten (RepaintedTexts: a field not painted again shows nothing), which must
// stand whole in the room the field keeps before the figure.
class FieldSymbols {
public:
    // Watches the named fields under the widget, and has each painted once.
    void watch(QWidget* root, const QStringList& names) {
        for (const QString& name : names) {
            auto* field = root->findChild<QLineEdit*>(name);
            _fields.push_back(
                {name, field, field != nullptr ? std::make_unique<RepaintedTexts>(field) : nullptr});
            if (field != nullptr) {
                field->update();
            }
        }
    }

    // The fields' paints so far are forgotten.
    void forget() {
        for (const Watched& watched : _fields) {
            if (watched.painted) {
                watched.painted->forget();
            }
        }
    }

    // "name: symbol" for each watched field, in the order watched: "(none)" for a field that shows
    // none, and " (cut)" after a painted symbol wider than the room the field keeps for it.
    QStringList shown() const {
        QStringList shown;
        for (const Watched& watched : _fields) {
            shown << watched.name + QStringLiteral(": ") + symbolOf(watched);
        }
        return shown;
    }

    // What shown() gives when each watched field shows this symbol.
    QStringList each(const QString& symbol) const {
        QStringList each;
        for (const Watched& watched : _fields) {
            each << watched.name + QStringLiteral(": ") + symbol;
        }
        return each;
    }

private:
    struct Watched {
        QString name;
        QPointer<QLineEdit> field;
        std::unique_ptr<RepaintedTexts> painted;
    };

    static QString symbolOf(const Watched& watched) {
        if (!watched.field) {
            return QStringLiteral("(no field)");
        }
        if (const QLabel* label = labelBefore(*watched.field)) {
            return label->text().trimmed();
        }
        // The leftmost text the field painted: the figure (or its hint) stands after it.
        const QList<PaintedText> painted = watched.painted->painted();
        const PaintedText* first = nullptr;
        for (const PaintedText& text : painted) {
            if (first == nullptr || text.area.left() < first->area.left()) {
                first = &text;
            }
        }
        if (first == nullptr) {
            return QStringLiteral("(none)");
        }
        // Half a pixel for the room kept in whole pixels.
        const bool whole = first->area.width() <= watched.field->textMargins().left() + 0.5;
        return first->text.trimmed() + (whole ? QString() : QStringLiteral(" (cut)"));
    }

    // The shown label that ends nearest before the field, on the field's row.
    static const QLabel* labelBefore(const QLineEdit& field) {
        const QRect at = field.geometry();
        const QLabel* nearest = nullptr;
        for (const QLabel* label : field.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const QRect by = label->geometry();
            if (label->isVisible() && by.right() < at.left() && by.top() <= at.bottom() &&
                by.bottom() >= at.top() && (nearest == nullptr || by.right() > nearest->geometry().right())) {
                nearest = label;
            }
        }
        return nearest;
    }

    std::vector<Watched> _fields;
};

} // namespace test_support

using test_support::FieldSymbols;
