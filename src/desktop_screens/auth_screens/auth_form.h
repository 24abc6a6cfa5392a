#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The form half of the sign-in screens: a column of at most 440 design units, centred in its half of
// the window, that scrolls when the window is short. It starts with the logo and offers the pieces
// those screens share: headings, labelled fields, link lines and the rights footer. Texts arrive
// already translated.
class AuthForm : public QWidget {
    Q_OBJECT
public:
    explicit AuthForm(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return _column; }

    QLabel* addTitle(const QString& text);
    QLabel* addSubtitle(const QString& text);
    // A bold label above the field.
    void addField(const QString& label, QLineEdit* field);
    void addSpacing(double designUnits);
    // A line of text followed by a link button; answers the link (its object name is linkName).
    QPushButton* addLinkLine(const QString& text, const QString& link, const QString& linkName,
                             const std::function<void()>& action);
    void addWidget(QWidget* widget);
    // The small one-line rights footer with the product title.
    void addFooter();
    // Ends the column so that the form sits in the middle of a tall window.
    void finish();

    // Splits a screen into two halves of equal width: the form on the left, the picture on the right.
    static void splitScreen(QWidget* screen, AuthForm* form, QWidget* picture);

private:
    QVBoxLayout* _column;
};
