// The main window: the mail panel at the top, the own-status button, the
// quick filter, the contact list as a tree of groups and contacts, and the
// list's tool bar (online contacts only, group sorting, antispam, settings).
// It shows what the controllers compute and reports what the user does.
#pragma once

#include <QMainWindow>

#include "KivTextLookup.h"

class QAbstractItemModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeView;
class KivContactItemDelegate;
class KivMailPanel;
class KivStatusButton;

class KivMainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit KivMainWindow(KivTextLookup text, QWidget* parent = nullptr);
    ~KivMainWindow() override;

    void setContactModel(QAbstractItemModel* model);
    QTreeView& contactView() { return *contacts_; }
    KivMailPanel& mailPanel() { return *mailPanel_; }
    KivStatusButton& statusButton() { return *statusButton_; }
    QLineEdit& filterField() { return *filter_; }
    // The own status text under the status button.
    QLineEdit& statusTextField() { return *statusText_; }
    // The sign-in menu: one submenu per stored account.
    QMenu& accountsMenu() { return *accounts_; }
    // A line under the status button for the sign-in's progress; empty hides it.
    void setConnectionNote(const QString& note);
    QString connectionNote() const;

    QAction& onlineOnlyAction() { return *onlineOnly_; }
    QAction& sortGroupsAction() { return *sortGroups_; }
    QAction& antispamAction() { return *antispam_; }
    QAction& settingsAction() { return *settings_; }
    QAction& searchAction() { return *search_; }
    QAction& historySearchAction() { return *historySearch_; }
    QAction& signInAction() { return *signIn_; }
    QAction& signOutAction() { return *signOut_; }
    QAction& aboutAction() { return *about_; }
    QAction& quitAction() { return *quit_; }

    // The window's frame (position and size, not maximised), and back; a
    // frame off every screen is moved onto the nearest one.
    QRectF frame() const;
    void restoreFrame(const QRectF& frame);

  signals:
    void contactActivated(const QModelIndex& index);
    // The user closed the window (it is hidden, not destroyed).
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildActions();
    void buildLayout();
    void refreshIcons();
    void expandGroups();

    KivTextLookup text_;
    KivMailPanel* mailPanel_ = nullptr;
    KivStatusButton* statusButton_ = nullptr;
    QLabel* connectionNote_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QLineEdit* statusText_ = nullptr;
    QMenu* accounts_ = nullptr;
    QTreeView* contacts_ = nullptr;
    KivContactItemDelegate* delegate_ = nullptr;
    QAction* onlineOnly_ = nullptr;
    QAction* sortGroups_ = nullptr;
    QAction* antispam_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* search_ = nullptr;
    QAction* historySearch_ = nullptr;
    QAction* signIn_ = nullptr;
    QAction* signOut_ = nullptr;
    QAction* about_ = nullptr;
    QAction* quit_ = nullptr;
};
