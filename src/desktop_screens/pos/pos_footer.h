#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

// The till's credit strip at the bottom: the year and the maker on the left with "Developed by" the
// maker; on the right the maker's support e-mail and the two support phone numbers.
class PosFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr double minimumDesignHeight = 80;

    explicit PosFooter(QWidget* parent = nullptr);

    QLabel* copyrightLabel() const { return _copyright; }
    QLabel* developerLabel() const { return _developer; }
    QLabel* emailLabel() const { return _email; }
    QLabel* phonesLabel() const { return _phones; }

private:
    // An icon and its text side by side; bold draws the text bold and darker.
    QLabel* _addContactItem(QHBoxLayout* row, const QString& icon, const QColor& iconColour,
                            const QString& text, bool isBold);

    QLabel* _copyright;
    QLabel* _developer;
    QLabel* _email = nullptr;
    QLabel* _phones = nullptr;
};
