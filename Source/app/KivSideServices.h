// The side services the application controller starts once its windows
// exist: automatic away on idleness (the common options) and the spam
// history window behind the main window's antispam button.
#pragma once

#include <QObject>

#include <memory>

#include "KivTextLookup.h"

class KivAlertPresenter;
class KivAntispamWindow;
class KivAntispamWindowController;
class KivAutoAway;
class KivConnection;
class KivIdleTime;
class KivMainWindow;
class KivPersonalBlogController;
class KivSettingsController;
class KivSmilesSetController;
class KivStatusMenuController;

class KivSideServices : public QObject {
    Q_OBJECT

  public:
    KivSideServices(KivSettingsController& settings, KivStatusMenuController& statusMenu,
                    KivPersonalBlogController& blog, KivConnection& connection,
                    KivAlertPresenter& alerts, KivMainWindow& mainWindow, KivTextLookup text,
                    QObject* parent = nullptr);
    ~KivSideServices() override;

    void showAntispamHistory();

  private:
    KivPersonalBlogController& blog_;
    KivConnection& connection_;
    KivAlertPresenter& alerts_;
    KivMainWindow& mainWindow_;
    KivTextLookup text_;
    std::unique_ptr<KivIdleTime> idleTime_;
    std::unique_ptr<KivAutoAway> autoAway_;
    std::unique_ptr<KivSmilesSetController> smiles_;
    std::unique_ptr<KivAntispamWindowController> antispam_;
    std::unique_ptr<KivAntispamWindow> antispamWindow_;
};
