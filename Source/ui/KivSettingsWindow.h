// The settings window: one tab per option group. It only lays the controls
// out and moves values between them and the option records; what is applied
// and when lives in KivSettingsWindowController.
#pragma once

#include <QWidget>

#include <memory>

#include "KivSettingsView.h"
#include "KivSettingsWindowController.h"
#include "KivTextLookup.h"

class QLabel;
class QTabWidget;

class KivSettingsWindow : public QWidget, public KivSettingsView {
    Q_OBJECT

  public:
    KivSettingsWindow(KivSettingsController& settings, const KivLanguage& language,
                      KivTextLookup text, QWidget* parent = nullptr);
    ~KivSettingsWindow() override;

    // Fills every page from the live options and shows the page shown last.
    void showWindow();

    void showPage(const QString& identifier) override;
    void showProblem(const QString& text) override;
    void setCommonPage(const KivCommonSettings& settings) override;
    void setConnectionPage(const KivConnectionSettings& settings) override;
    void setMessagesPage(const KivMessagesSettings& settings) override;
    void setContactsPage(const KivContactsSettings& settings) override;
    void setNotificationsPage(const KivNotificationsSettings& settings) override;
    void setAntispamPage(const KivAntispamSettings& settings) override;
    void setLanguagePage(const KivLanguageSettings& settings) override;
    KivCommonSettings commonPage() const override;
    KivConnectionSettings connectionPage() const override;
    KivMessagesSettings messagesPage() const override;
    KivContactsSettings contactsPage() const override;
    KivNotificationsSettings notificationsPage() const override;
    KivAntispamSettings antispamPage() const override;
    KivLanguageSettings languagePage() const override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Pages;

    void tabChosen(int index);

    KivTextLookup text_;
    std::unique_ptr<Pages> pages_;
    QTabWidget* tabs_ = nullptr;
    QLabel* problem_ = nullptr;
    bool showingPage_ = false;
    KivSettingsWindowController controller_;
};
