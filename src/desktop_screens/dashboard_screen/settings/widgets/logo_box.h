#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QImage>
#include <optional>

class QLabel;
class ProgressRing;

// The square box of the shop's logo in the business card: a turning ring while a picked picture is
// converted or an address loads; otherwise the picture, or a short text: "No Logo", "Logo not found"
// (a file that is gone) or "Logo load failed". Only files in the logos folder and https addresses
// are read (LogoValidator: a picture of at most 2 MB, within the request time limit); any other path
// or address shows "Logo load failed".
class LogoBox : public QFrame {
    Q_OBJECT
public:
    enum class State { processing, loading, picture, noLogo, notFound, failed };

    explicit LogoBox(QWidget* parent = nullptr);

    // Shows the logo at a path or address; the same one again changes nothing.
    void showLogo(const std::optional<QString>& path);
    void setProcessing(bool processing);

    State state() const;
    const QImage& picture() const { return _picture; }

signals:
    // A path or address has been read (or refused).
    void settled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> load(QString path, quint64 generation);
    void showState(State state);
    void placePicture();

    QLabel* _label;
    ProgressRing* _ring;
    QImage _picture;
    std::optional<QString> _path;
    State _state = State::noLogo;
    bool _processing = false;
    quint64 _generation = 0;
};
