#pragma once

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;

// The category field of the product forms: free text, with the names of the categories as
// suggestions under it while it has the focus (all of them while it is empty, else those containing
// the typed text, letter case ignored, in the categories' order).
class CategoryField : public QLineEdit {
    Q_OBJECT
public:
    explicit CategoryField(QWidget* parent = nullptr);

    void setCategories(const QStringList& names);
    const QStringList& categories() const { return _names; }
    QCompleter* suggestions() const { return _completer; }
    // The names suggested for a text, as the list under the field shows them.
    QStringList suggestionsFor(const QString& text) const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QStringList _names;
    QStringListModel* _model;
    QCompleter* _completer;
};
