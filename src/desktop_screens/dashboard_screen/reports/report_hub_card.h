#pragma once

#include <QColor>
#include <QFrame>
#include <functional>

// A card of the reports hub, or its builder banner: a click anywhere on it opens what it stands for.
class ReportHubCard : public QFrame {
    Q_OBJECT
public:
    // A report's card: its icon on a square tinted with its colour, the title, the description and
    // "Open" with an arrow. Texts arrive translated.
    ReportHubCard(const QString& objectName, const QString& title, const QString& description,
                  const QString& icon, const QColor& colour, std::function<void()> open,
                  QWidget* parent = nullptr);
    // The wide banner: the title and the line at the left, the action with an arrow at the right.
    static ReportHubCard* banner(const QString& title, const QString& line, const QString& action,
                                 std::function<void()> open);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit ReportHubCard(std::function<void()> open);
    std::function<void()> _open;
};
