#pragma once

#include <QFrame>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// The "Product Image" section of the product forms: a 100 by 100 frame with the picture cropped to
// fill it (or an add symbol and "Add Image"), a red cross that clears it, "Upload Image" and the
// hint "JPEG, PNG up to 2 MB". A chosen file is taken only when it is a local JPEG or PNG of at most
// 2 MB; the path is kept as it is (the file is not copied). A stored path is shown only when it names
// such a file; any other (a server path, an address) shows the picture icon and is never opened.
class ProductPictureBox : public QFrame {
    Q_OBJECT
public:
    explicit ProductPictureBox(QWidget* parent = nullptr);

    const std::optional<QString>& path() const { return _path; }
    void setPath(const std::optional<QString>& path);
    // Whether the frame shows the picture itself.
    bool showsPicture() const { return _showsPicture; }
    QPushButton* uploadButton() const { return _upload; }
    QToolButton* removeButton() const { return _remove; }

    // The chooser, its checks and their toasts ("Image added", "JPEG, PNG up to 2 MB", "Failed to
    // pick image: " and the cause); a cancelled choice changes nothing.
    void pickImage();
    void removeImage();

signals:
    void pathChanged();

private:
    void showPath();

    std::optional<QString> _path;
    bool _showsPicture = false;
    QLabel* _frame;
    QPushButton* _upload;
    QToolButton* _remove;
};
