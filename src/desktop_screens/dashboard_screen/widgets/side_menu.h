#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QPushButton;
class QScrollArea;
class SettingsProvider;
class UserProvider;

// The navigation column at the left of every management screen: the modules in six titled sections,
// the entry of the screen that shows it highlighted, a module opened only when the signed-in user may
// view it, Mobile Load only while the finance module is on, and Logout at the end. Each entry is a
// button named "sideMenu:" followed by its English label.
class SideMenu : public QWidget {
    Q_OBJECT
public:
    SideMenu(const QString& activeItem, UserProvider& users, SettingsProvider& settings,
             QWidget* parent = nullptr);

    const QString& activeItem() const { return _activeItem; }
    // The entry (or the group) that the active item highlights, or nothing.
    QPushButton* highlightedEntry() const { return _highlighted; }
    QPushButton* entry(const QString& label) const { return _entries.value(label); }
    QScrollArea* scrollArea() const { return _scroll; }

    // The owner may view every module; anyone else needs a row for the module whose view right is set.
    static bool hasViewPermission(const UserProvider& users, const QString& module);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* addEntry(const QString& label, const QString& icon, const QStringList& highlightedBy,
                          bool subEntry = false);
    void addSection(const QString& title);
    void navigateWithPermission(const QString& module, const QString& route);
    void scrollToHighlighted();
    void logout();

    UserProvider& _users;
    QString _activeItem;
    QScrollArea* _scroll;
    QWidget* _list;
    QHash<QString, QPushButton*> _entries;
    QPushButton* _highlighted = nullptr;
    bool _scrolled = false;
};
