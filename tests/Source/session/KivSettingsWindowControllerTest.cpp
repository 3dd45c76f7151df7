#include "KivLanguage.h"
#include "KivPasswordStore.h"
#include "KivSettings.h"
#include "KivSettingsView.h"
#include "KivSettingsWindowController.h"
#include "KivTestWait.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The window's pages as plain records, as the widgets would hold them.
class PagesView : public KivSettingsView {
  public:
    void showPage(const QString& identifier) override { shown = identifier; }
    void showProblem(const QString& text) override { problem = text; }
    void setCommonPage(const KivCommonSettings& s) override { common = s; }
    void setConnectionPage(const KivConnectionSettings& s) override { connection = s; }
    void setMessagesPage(const KivMessagesSettings& s) override { messages = s; }
    void setContactsPage(const KivContactsSettings& s) override { contacts = s; }
    void setNotificationsPage(const KivNotificationsSettings& s) override { notifications = s; }
    void setAntispamPage(const KivAntispamSettings& s) override { antispam = s; }
    void setLanguagePage(const KivLanguageSettings& s) override { language = s; }
    KivCommonSettings commonPage() const override { return common; }
    KivConnectionSettings connectionPage() const override { return connection; }
    KivMessagesSettings messagesPage() const override { return messages; }
    KivContactsSettings contactsPage() const override { return contacts; }
    KivNotificationsSettings notificationsPage() const override { return notifications; }
    KivAntispamSettings antispamPage() const override { return antispam; }
    KivLanguageSettings languagePage() const override { return language; }

    QString shown;
    QString problem;
    KivCommonSettings common;
    KivConnectionSettings connection;
    KivMessagesSettings messages;
    KivContactsSettings contacts;
    KivNotificationsSettings notifications;
    KivAntispamSettings antispam;
    KivLanguageSettings language;
};

class SettingsWindowTest : public ::testing::Test {
  protected:
    std::unique_ptr<KivSettingsController> makeSettings() {
        auto settings = std::make_unique<KivSettingsController>(root_, passwords_);
        EXPECT_TRUE(kivtest::waitUntil([&] { return !settings->isProxyPasswordPending(); }, 5s));
        return settings;
    }

    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};
    KivPasswordStore passwords_{root_, nullptr, KivPasswordCipher::Key{}};
    KivLanguage language_{"english"};
    PagesView view_;
};

TEST_F(SettingsWindowTest, EveryPageIsKeptAcrossCloseAndReopen) {
    {
        auto settings = makeSettings();
        KivSettingsWindowController window(*settings, language_, view_);
        window.open();
        EXPECT_EQ(view_.shown, "tbiCommon");
        view_.common.idleTime = 42;
        view_.connection = {KivProxySocks5, "proxy.test", 1080, true, "me", "secret"};
        view_.messages.msUseEnterToSend = true;
        view_.contacts.csStayOnTop = true;
        view_.notifications.pathBuzz = "/sounds/buzz.wav";
        view_.antispam.type = 2;
        view_.language.lngLanguage = 1;
        ASSERT_TRUE(window.pageChanged("tbiNotifications"));
        ASSERT_TRUE(window.close());
    }
    PagesView reopened;
    auto settings = makeSettings();
    KivSettingsWindowController window(*settings, language_, reopened);
    window.open();
    EXPECT_EQ(reopened.shown, "tbiNotifications");
    EXPECT_EQ(reopened.common.idleTime, 42);
    EXPECT_EQ(reopened.connection,
              (KivConnectionSettings{KivProxySocks5, "proxy.test", 1080, true, "me", "secret"}));
    EXPECT_TRUE(reopened.messages.msUseEnterToSend);
    EXPECT_TRUE(reopened.contacts.csStayOnTop);
    EXPECT_EQ(reopened.notifications.pathBuzz, "/sounds/buzz.wav");
    EXPECT_EQ(reopened.antispam.type, 2);
    EXPECT_EQ(reopened.language.lngLanguage, 1);
}

TEST_F(SettingsWindowTest, LeavingAPageAppliesOnlyThatPage) {
    auto settings = makeSettings();
    KivSettingsWindowController window(*settings, language_, view_);
    window.open();
    QSignalSpy common(settings.get(), &KivSettingsController::commonSettingsChanged);
    QSignalSpy contacts(settings.get(), &KivSettingsController::contactsSettingsChanged);
    view_.common.awayWhenIdle = true;
    view_.contacts.csNoPhoto = true;
    ASSERT_TRUE(window.pageChanged("tbiContacts"));
    EXPECT_EQ(common.count(), 1);
    EXPECT_TRUE(settings->getCommonSettings().awayWhenIdle);
    EXPECT_EQ(contacts.count(), 0) << "the contacts page is applied when it is left";
    EXPECT_FALSE(settings->getContactsSettings().csNoPhoto);
    ASSERT_TRUE(window.pageChanged("tbiMessages"));
    EXPECT_EQ(contacts.count(), 1);
    ASSERT_TRUE(window.close());
    EXPECT_EQ(common.count(), 1) << "unchanged pages are not applied again";
    EXPECT_EQ(contacts.count(), 1);
}

TEST_F(SettingsWindowTest, RefusedProxyPasswordKeepsTheConnectionPage) {
    auto settings = makeSettings();
    KivSettingsWindowController window(*settings, language_, view_);
    window.open();
    ASSERT_TRUE(window.pageChanged("tbiConnection"));
    view_.connection = {KivProxyHttp, "proxy.test", 3128, true, "me", "p@ss"};
    EXPECT_FALSE(window.pageChanged("tbiMessages"));
    EXPECT_EQ(window.currentPage(), "tbiConnection");
    EXPECT_EQ(view_.shown, "tbiConnection");
    EXPECT_EQ(view_.problem,
              language_.string(static_cast<int>(KivSettingsRefusal::ProxyPasswordHoldsAt)));
    EXPECT_FALSE(view_.problem.isEmpty());
    EXPECT_FALSE(window.close());
    EXPECT_EQ(settings->getConnectionSettings().connServer, "");

    view_.connection.connPassword = "pass";
    EXPECT_TRUE(window.close());
    EXPECT_EQ(settings->getConnectionSettings().connServer, "proxy.test");
    EXPECT_EQ(settings->currentTab(), "tbiConnection");
}

}  // namespace
