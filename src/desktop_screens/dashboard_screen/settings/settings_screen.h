#pragma once

#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class BusyButton;
class LocaleProvider;
class ManagementPage;
class QLabel;
class QTimer;
class SettingsProvider;
class SoftwareUpdateSection;
class StatusChip;
class SyncManager;
class SyncProvider;
class UserProvider;

// The one page on which the shop is set up and administered. Until the saved settings hold the five
// required fields it is the first-setup wizard, without the side menu: the business, receipt, tax and
// security cards (each folding into a "— Saved" tile with "Edit" once saved during this visit), a note
// on the options the saved settings still lock, and a footer naming the required fields still missing
// with "Save & Complete Setup"; both follow every change and save. Then it is the full page:
// the four cards, the language, the cloud backup, the software update, the finance module switch and
// the password. It turns from one into the other in place as soon as the saved settings pass the setup
// test. A user without the "settings" edit right sees "Access Denied".
//
// The settings are loaded after the first frame (while a restore runs, the copy held shows the shop
// as it was; with none held the page waits for the restore's end, saying so); the cards are made
// afresh when the load ends, on "Edit", when the face or the language changes, and when a restore
// that has ended replaced the settings (the page open through it then shows the restored shop, and
// says so when what was typed and not saved gave way, a key typed into a card made before the restore
// and not taken included), never on other notifications, so what is
// being typed stays. A face's first card is made at once and the cards
// below it one at each turn of the event loop after (a whole face takes longer than the window may
// wait); the full page shows its first card at once, the wizard shows only once all four are made
// (the loading view stays until then), so that a new shop's first page comes whole.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    enum class Face { loading, denied, wizard, full };

    SettingsScreen(const FrameHolders& frame, LocaleProvider& locale, SyncProvider& sync,
                   QWidget* parent = nullptr);

    Face face() const { return _face; }
    ManagementPage* page() const { return _page; }
    // The wizard's cards saved during this visit: "business", "receipt", "tax", "security".
    const QSet<QString>& savedSections() const { return _savedSections; }
    bool isCheckingForUpdates() const { return _checkingForUpdates; }

    static constexpr const char* typedGaveWayText =
        "The restored settings replaced what was typed here and not saved.";

    // The footer's button and the update section's button.
    QCoro::Task<void> saveAndCompleteSetup();
    QCoro::Task<void> checkForUpdates();

signals:
    // The first load has ended and the page shows its face, every card of it made.
    void opened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> openSettings();
    Face wantedFace() const;
    // A notification: the face again when it changed, else the sync state, the footer and the menu.
    void follow();
    void scheduleRebuild();
    // The restore that has ended replaced the settings: every card again.
    void takeRestoredShop(bool typedGaveWay);
    // What was typed and not saved gave way to the restored shop (as the restore was taken, or a key
    // typed into a card made before it).
    void tellTypedGaveWay();
    void rebuild();
    void buildDenied();
    void buildLoading();
    void buildWizard();
    void buildFull();
    QWidget* buildFooter();
    // The wizard's place of one card: the card, or its "— Saved" tile.
    void fillSlot(const QString& key);
    QWidget* wizardCard(const QString& key);
    QWidget* savedTile(const QString& key);
    void refreshState();
    // Makes the first of the face's parts still to make, and arms the next.
    void makeNextPart();
    // Once the wizard's cards are all made: they and its footer take the loading view's place.
    void showWhatWasHeldBack();
    // opened() once the first load has ended and every part of the face is made.
    void announceWhenMade();

    FrameHolders _frame;
    SettingsProvider* _settings = nullptr;
    UserProvider* _users = nullptr;
    LocaleProvider* _locale = nullptr;
    SyncManager* _syncManager = nullptr;
    SyncProvider* _sync = nullptr;

    ManagementPage* _page = nullptr;
    // The content of the loading face, and its note while the settings wait for a running restore.
    QPointer<QWidget> _loadingView;
    QPointer<QLabel> _restoreNote;
    Face _face = Face::loading;
    bool _loaded = false;
    bool _opened = false;
    bool _rebuildPending = false;
    QList<std::function<void()>> _laterParts;
    QTimer* _laterPartsTimer = nullptr;
    // The wizard's card places and footer, hidden while its cards are made.
    QList<QPointer<QWidget>> _heldBack;
    bool _openedOnceMade = false;
    QSet<QString> _savedSections;
    QHash<QString, QPointer<QWidget>> _slots;
    QPointer<StatusChip> _syncState;
    QPointer<QLabel> _footerHint;
    QPointer<BusyButton> _footerButton;
    // The holder's restoresTaken as the face was made: the wizard's footer saves what it showed.
    int _restoresTaken = 0;
    QPointer<QWidget> _dependencyNote;
    QPointer<SoftwareUpdateSection> _updateSection;
    bool _checkingForUpdates = false;
};
