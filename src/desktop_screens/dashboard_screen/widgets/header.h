#pragma once

#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class StatusChip;

// The bar across the top of every management screen: the "Add New" panel of shortcuts to other
// modules, the "POS" button, the synchronisation button, the Online or Offline chip and the profile
// menu of the signed-in user with Logout. It redraws when the user or the online flag change; each
// navigation takes the place of the current screen.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(const FrameHolders& holders, QWidget* parent = nullptr);

    // The badge text of a role: "OWNER", "ADMIN", "STAFF" (translated), any other role in capitals.
    static QString roleLabel(const QString& role);

    // The panels the two menus open (created on first use).
    QString networkText() const;
    QFrame* addNewPanel() const { return _addNewPanel; }
    QFrame* profilePanel() const { return _profilePanel; }
    void openAddNew();
    void openProfile();

private:
    void safeNavigate(const QString& route);
    void refreshNetwork();
    void refreshUser();
    void logout();

    UserProvider& _users;
    NetworkProvider& _network;
    QPushButton* _addNew;
    QPushButton* _pos;
    StatusChip* _chip;
    QPushButton* _avatar;
    QFrame* _addNewPanel = nullptr;
    QFrame* _profilePanel = nullptr;
};
