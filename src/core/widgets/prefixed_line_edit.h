#pragma once

#include <QLineEdit>
#include <QString>

// A text field with a fixed text before what is typed ("Rs " before an amount). The prefix is drawn,
// never part of text(), and the typed text starts after it.
class PrefixedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PrefixedLineEdit(const QString& prefix, QWidget* parent = nullptr);

    const QString& prefix() const { return _prefix; }
    // Another text before what is typed ("USD " once the shop's currency changed), with its room.
    void setPrefix(const QString& prefix);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _reserveRoom();

    QString _prefix;
};
