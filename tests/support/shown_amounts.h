#pragma once

#include "support/repainted_texts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <memory>

namespace test_support {

// What a shown screen or dialog writes for people: the texts of its shown labels, the entries of its
// shown drop-downs, and what each of its lists painted since its paints were last forgotten
// (RepaintedTexts), the lists known by name.
class ShownAmounts {
public:
    // Watches every list under the widget made by now (some are made after a screen's first frame),
    // and has it painted whole once.
    void watch(QWidget* root) {
        for (QAbstractItemView* list : root->findChildren<QAbstractItemView*>()) {
            std::unique_ptr<RepaintedTexts>& watched = _lists[list->objectName()];
            if (!watched) {
                watched = std::make_unique<RepaintedTexts>(list->viewport());
                list->viewport()->update();
            }
        }
    }

    // The lists' paints so far are forgotten.
    void forget() {
        for (const auto& [name, list] : _lists) {
            list->forget();
        }
    }

    // What the named list painted since forget().
    QStringList painted(const QString& list) const {
        const auto found = _lists.find(list);
        return found != _lists.end() ? found->second->texts() : QStringList();
    }

    // The texts of the widget's shown labels and drop-down entries, and of what every watched list
    // painted.
    QStringList texts(const QWidget* root) const {
        QStringList texts;
        for (const QLabel* label : root->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                texts << label->text();
            }
        }
        for (const QComboBox* choices : root->findChildren<QComboBox*>()) {
            for (int entry = 0; choices->isVisible() && entry < choices->count(); ++entry) {
                texts << choices->itemText(entry);
            }
        }
        for (const auto& [name, list] : _lists) {
            texts << list->texts();
        }
        return texts;
    }

    // Whether the widget shows a text matching the pattern, and each of these lists painted one; the
    // lists made meanwhile are watched from now on.
    bool shows(QWidget* root, const QString& pattern, const QStringList& inLists = {}) {
        watch(root);
        for (const QString& list : inLists) {
            if (!matches(painted(list), pattern)) {
                return false;
            }
        }
        return matches(texts(root), pattern);
    }

    static bool matches(const QStringList& texts, const QString& pattern) {
        return !texts.filter(QRegularExpression(pattern)).isEmpty();
    }

private:
    std::map<QString, std::unique_ptr<RepaintedTexts>> _lists;
};

} // namespace test_support

using test_support::ShownAmounts;
