#pragma once

#include <QLabel>
#include <QString>

// A label of one line, as plain text, that shows as much of its text as its width holds and cuts the
// rest with an ellipsis; the whole text is its tool tip. It takes whatever width its layout gives it
// (no wider than it needs), and cuts the text again when its width or its font changes (a style sheet
// that makes it bold, say).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _cut();

    QString _full;
};
