/*
 * Ties idle time to automatic away at construction and builds the spam history window when it is
 * first asked for. The antispam action leads to showAntispamHistory(), which creates the
 * controller and window once, then rereads the history and raises the window on each call. The
 * hooks capture this and use the blog and connection references, which must stay valid while the
 * window can be used.
 */
#include "KivSideServices.h"

#include <QAction>

#include "KivAntispamWindow.h"
#include "KivAntispamWindowController.h"
#include "KivAutoAway.h"
#include "KivConnection.h"
#include "KivIdleTime.h"
#include "KivMainWindow.h"
#include "KivPersonalBlogController.h"
#include "KivSettingsController.h"
#include "KivSmilesSetController.h"

#include <utility>

KivSideServices::KivSideServices(KivSettingsController& settings,
                                 KivStatusMenuController& statusMenu,
                                 KivPersonalBlogController& blog, KivConnection& connection,
                                 KivAlertPresenter& alerts, KivMainWindow& mainWindow,
                                 KivTextLookup text, QObject* parent)
    : QObject(parent),
      blog_(blog),
      connection_(connection),
      alerts_(alerts),
      mainWindow_(mainWindow),
      text_(std::move(text)),
      idleTime_(std::make_unique<KivIdleTime>()) {
    // The lambda keeps a raw pointer; idleTime_ is declared before autoAway_ and so is destroyed
    // after it.
    KivIdleTime* idle = idleTime_.get();
    autoAway_ = std::make_unique<KivAutoAway>(statusMenu, [idle] { return idle->idleTime(); });
    // Applied once by hand, since the signal connected next reports only later changes.
    autoAway_->applyCommonSettings(settings.getCommonSettings());
    connect(&settings, &KivSettingsController::commonSettingsChanged, autoAway_.get(),
            &KivAutoAway::applyCommonSettings);
    connect(&mainWindow_.antispamAction(), &QAction::triggered, this,
            &KivSideServices::showAntispamHistory);
}

// Defined here because the owned classes are only forward declared in the header, and unique_ptr
// needs them complete to delete them.
KivSideServices::~KivSideServices() = default;

void KivSideServices::showAntispamHistory() {
    // Opening the history clears the toolbar's new-spam sign.
    mainWindow_.antispamAction().setChecked(false);
    if (!antispam_) {
        smiles_ = std::make_unique<KivSmilesSetController>();
        KivAntispamWindowController::Hooks hooks;
        hooks.spamHistory = [this] { return blog_.spamHistory(); };
        hooks.connected = [this] { return connection_.connected(); };
        hooks.reportSpam = [this](const KivHistoryMessage& message) {
            // antispam_ is read when the hook runs, after the assignment below; captured by value
            // here it would still be null.
            connection_.reportSpam(message.text, message.email, message.rtfData, message.bgColor,
                                   antispam_.get());
        };
        antispam_ = std::make_unique<KivAntispamWindowController>(*smiles_, alerts_, text_, hooks);
        antispamWindow_ = std::make_unique<KivAntispamWindow>(*antispam_, text_, &mainWindow_);
    }
    antispam_->readHistory();
    antispamWindow_->show();
    antispamWindow_->raise();
    antispamWindow_->activateWindow();
}
