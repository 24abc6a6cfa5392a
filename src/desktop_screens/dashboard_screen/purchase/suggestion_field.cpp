/*
 * Carries a keystroke through to a picked suggestion. Typing starts findFor() as a detached task,
 * which gets positions from the away finder if one is set, else from the plain finder, hands them
 * to the model and opens or hides the completer's popup. The model keeps positions only and asks
 * the describer for the words when a cell is read. A choice goes through pickRow(), which fills
 * the field and emits picked. All searches share the counter _asks, so an away result overtaken by
 * a newer search is dropped.
 */
#include "desktop_screens/dashboard_screen/purchase/suggestion_field.h"

#include "core/shell/detached_task.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <utility>

namespace {
// The detail has a role of its own, so one index carries both lines.
constexpr int suggestionDetailRole = Qt::UserRole + 1;

// Two lines per suggestion: the title in bold over the detail.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(option.rect, AppTheme::primaryLight());
        }
        const int margin = DesignScale::instance().w(10);
        const QRect area = option.rect.adjusted(margin, 4, -margin, -4);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(AppTheme::text());
        const QRect top(area.left(), area.top(), area.width(), area.height() / 2);
        // Cut with the bold font's metrics, the font it is drawn in, as bold text runs wider than
        // the plain font would measure.
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        top.width()));
        painter->setFont(option.font);
        painter->setPen(AppTheme::textMuted());
        const QRect bottom(area.left(), area.top() + area.height() / 2, area.width(), area.height() / 2);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(suggestionDetailRole).toString(), Qt::ElideRight,
                                                        bottom.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The 14 covers the margins that paint() takes off: a font 17 high gives 48.
        return {option.rect.width(), option.fontMetrics.height() * 2 + 14};
    }
};
} // namespace

// The suggestions for the current text: positions in the owner's list, described when shown.
class SuggestionField::Model : public QAbstractListModel {
public:
    explicit Model(Describer describe, QObject* parent)
        : QAbstractListModel(parent)
        , _describe(std::move(describe)) {}

    void setPositions(QList<qsizetype> positions) {
        beginResetModel();
        _positions = std::move(positions);
        endResetModel();
    }
    const QList<qsizetype>& positions() const { return _positions; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(_positions.size());
    }

    // The describer runs at each read, so the positions must still fit the owner's list then;
    // findAgain() renews them for a text that is not empty.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= _positions.size()) {
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return _describe(_positions.at(index.row())).title;
        }
        if (role == suggestionDetailRole) {
            return _describe(_positions.at(index.row())).detail;
        }
        return {};
    }

private:
    Describer _describe;
    QList<qsizetype> _positions;
};

SuggestionField::SuggestionField(Finder find, Describer describe, QWidget* parent)
    : QLineEdit(parent)
    , _find(std::move(find))
    , _model(new Model(std::move(describe), this))
    , _completer(new QCompleter(this)) {
    _completer->setModel(_model);
    // The finder has already chosen the rows. Filtering by the completer would hide those whose
    // title does not begin with the typed text.
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    _completer->setMaxVisibleItems(6);
    // Used instead of QLineEdit::setCompleter(), so the field neither starts completions nor
    // inserts text by itself; findFor() and pickRow() do that.
    _completer->setWidget(this);
    _completer->popup()->setItemDelegate(new SuggestionDelegate(_completer->popup()));
    // Every suggestion is as tall as the next: the list is not measured row by row (thousands of rows
    // for a letter typed over a large catalogue).
    if (auto* list = qobject_cast<QListView*>(_completer->popup())) {
        list->setUniformItemSizes(true);
    }
    // textEdited comes from the user's edits and not from setText(), so the title that pickRow()
    // puts in starts no new search.
    connect(this, &QLineEdit::textEdited, this, &SuggestionField::suggest);
    connect(_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { pickRow(index.row()); });
}

const QList<qsizetype>& SuggestionField::suggestions() const {
    return _model->positions();
}

void SuggestionField::setAwayFinder(AwayFinder find) {
    _findAway = std::move(find);
}

// The text is taken by value because the coroutine may still be waiting after the caller's string
// is gone.
QCoro::Task<void> SuggestionField::findFor(QString text, bool show) {
    // Typing "a" and then "ab" gives asks 1 and 2. If the answer to 1 arrives when _asks is 2, it
    // is dropped, whichever answer comes first.
    const quint64 ask = ++_asks;
    QList<qsizetype> found;
    if (_findAway) {
        QPointer<SuggestionField> self(this);
        found = co_await _findAway(text);
        // The pointer is tested first, since _asks may not be read once the field is deleted.
        if (!self || ask != _asks) {
            co_return; // gone, or typed on meanwhile
        }
    } else if (_find) {
        found = _find(text);
    }
    // Filled even when nothing is to be shown, so suggestions() matches the latest search.
    _model->setPositions(std::move(found));
    if (!show) {
        co_return;
    }
    // The popup of an earlier search may still be open and has to close when nothing matches.
    if (_model->rowCount() == 0) {
        _completer->popup()->hide();
        co_return;
    }
    _completer->complete(QRect(0, 0, width(), height()));
}

void SuggestionField::suggest(const QString& text) {
    DetachedTask::start(findFor(text, true), QStringLiteral("Suggestions"));
}

void SuggestionField::findAgain() {
    if (text().isEmpty()) {
        return;
    }
    DetachedTask::start(findFor(text(), hasFocus()), QStringLiteral("Suggestions"));
}

void SuggestionField::pickRow(int row) {
    // An invalid index has row -1 and is turned away here, like a row past the end.
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    // The row counts within the popup, the position within the owner's list: with positions 4 and
    // 9, row 1 emits 9.
    const qsizetype position = _model->positions().at(row);
    setText(_model->data(_model->index(row), Qt::DisplayRole).toString());
    _completer->popup()->hide();
    // Emitted last, so the owner's handler finds the title in place and the list closed, and may
    // change the text itself.
    emit picked(position);
}
