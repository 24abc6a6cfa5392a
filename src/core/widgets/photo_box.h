#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

// The photo box of a form: the picture at a path, scaled to cover the box with soft corners, or a
// placeholder (an icon over a short text) when there is none. A path that fails the picture rule
// (PictureFile) shows either the placeholder or a broken-picture icon, as the form chooses. The
// path is only ever read when it passes the rule. Clicking it is the form's business.
class PhotoBox : public QAbstractButton {
    Q_OBJECT
public:
    enum class Unusable { placeholder, brokenIcon };

    PhotoBox(const QString& placeholderIcon, const QString& placeholderText, Unusable unusable,
             QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return _path; }
    // Whether the box shows the picture itself.
    bool showsPicture() const { return !_picture.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void decode();

    QString _placeholderIcon;
    QString _placeholderText;
    Unusable _unusable;
    QString _path;
    QImage _picture;
};
