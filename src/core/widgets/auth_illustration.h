#pragma once

#include <QStringList>
#include <QWidget>

// The decorative half of the sign-in and registration screens: a cyan gradient with soft circles, a
// mock of the program (a chart card, a receipt card, three badges), a title, a subtitle and three
// feature chips. It has no behaviour. Texts arrive already translated.
class AuthIllustration : public QWidget {
    Q_OBJECT
public:
    AuthIllustration(const QString& title, const QString& subtitle, const QStringList& chips,
                     QWidget* parent = nullptr);

    const QString& title() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMock(QPainter& painter, const QRectF& area) const;

    QString _title;
    QString _subtitle;
    QStringList _chips;
};
