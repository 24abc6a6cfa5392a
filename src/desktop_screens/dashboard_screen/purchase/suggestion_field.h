#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <functional>

class QCompleter;

// A text field that offers suggestions under it while the user types, each on two lines: the title
// in bold and a detail line. The owner finds the suggestions for a text (their positions in its own
// list) and describes one position; only the rows on screen are described. Picking one, by a click
// or Enter, puts its title in the field and emits picked with its position. An owner whose list is
// long finds them away from the interface thread (setAwayFinder): they are shown when found, and
// what was found for a text since changed is dropped.
class SuggestionField : public QLineEdit {
    Q_OBJECT
public:
    struct Suggestion {
        QString title;
        QString detail;
    };
    using Finder = std::function<QList<qsizetype>(const QString& text)>;
    using Describer = std::function<Suggestion(qsizetype position)>;
    using AwayFinder = std::function<QCoro::Task<QList<qsizetype>>(QString text)>;

    SuggestionField(Finder find, Describer describe, QWidget* parent = nullptr);
    // Finds the suggestions with this instead of the finder given.
    void setAwayFinder(AwayFinder find);

    // The suggestions shown for the current text, as the positions the finder gave.
    const QList<qsizetype>& suggestions() const;
    QCompleter* completer() const { return _completer; }
    // Picks the suggestion at this row of the list shown, as a click does.
    void pickRow(int row);
    // Finds the suggestions for the text typed again, after the owner's list came in (a list read
    // while the user was already typing); they are shown when the field has the focus.
    void findAgain();

signals:
    void picked(qsizetype position);

private:
    void suggest(const QString& text);
    // Finds the suggestions for the text, and shows them when asked to.
    QCoro::Task<void> findFor(QString text, bool show);

    class Model;
    Finder _find;
    AwayFinder _findAway;
    quint64 _asks = 0;
    Model* _model;
    QCompleter* _completer;
};
