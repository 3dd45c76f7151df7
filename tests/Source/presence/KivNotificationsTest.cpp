// The application's notices against a real notification daemon (dunst on a
// private bus, drawing on a virtual display) and a recording service: every
// kind with its click context, the options that silence kinds, and what a
// click opens.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "KivContactViewController.h"
#include "KivDesktopNotices.h"
#include "KivNotifications.h"
#include "KivPrivateSessionBus.h"
#include "KivTestProcess.h"
#include "KivTestWait.h"
#include "KivXvfbDisplay.h"

using namespace std::chrono_literals;

namespace {

// The standard bus name and object path of the desktop notification service. The recording service
// takes this name, and the real daemon is ready once it owns it.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Keeps the context-free parts of what it was sent, in order.
class RecordingService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    QStringList kinds;
    QStringList bodies;

  public Q_SLOTS:
    // Announcing body-markup tells the sender that bodies are rendered as markup, so plain text
    // has to be escaped before it is sent. The check on "&lt;" depends on this answer.
    QStringList GetCapabilities() {
        return {QStringLiteral("actions"), QStringLiteral("body-markup")};
    }
    // The name and parameter types form the D-Bus signature of the call, so the unused parameters
    // must stay.
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        kinds << hints.value(QStringLiteral("x-kiv-kind")).toString();
        bodies << body;
        // The count is taken after the append, so identifiers start at 1; the notification
        // standard does not allow 0.
        return uint(kinds.size());
    }
};

// Collects what the hooks were asked to open, one list for each kind of target.
struct Opened {
    QStringList conversations, authorizations;
    QList<QUrl> pages;
};

// The hooks keep references to both arguments, so the contact and the record must outlive the
// KivNotifications that uses them. The tests declare those two first for this reason.
KivNotifications::Hooks hooksFor(KivContactViewController& contact, Opened& opened) {
    KivNotifications::Hooks hooks;
    // Only this one contact is known; any other address gives null, as for a contact that has been
    // removed.
    hooks.contactWithEmail = [&contact](const QString& email) {
        return email == contact.data().email() ? &contact : nullptr;
    };
    hooks.showMessageWindow = [&opened](KivContactViewController& c) {
        opened.conversations << c.data().email();
    };
    hooks.showAuthorizationRequest = [&opened](KivContactViewController& c) {
        opened.authorizations << c.data().email();
    };
    hooks.openUrlInBrowser = [&opened](const QUrl& url) { opened.pages << url; };
    return hooks;
}

KivContactData bobData() {
    KivContactData data;
    data.setEmail("bob@kiv.test");
    return data;
}

struct SilenceCase {
    const char* name;
    bool popupMessage, popupStatus, popupLetter;
    const char* shown;  // kinds that reach the service, in posting order
};

class SilencingOptions : public ::testing::TestWithParam<SilenceCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.started()) << bus_.error().toStdString();
        // The object is exported before the name is claimed, so that whoever sees the name can
        // already call its methods.
        ASSERT_TRUE(serviceBus_.registerObject(kPath, &service_, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus_.registerService(kService));
        notices_ = std::make_unique<KivDesktopNotices>(QStringLiteral("Kiv test"), bus_.connect());
    }

    // The bus comes first because serviceBus_ is initialised from it, and it is destroyed last.
    // The service has a named connection of its own, so its calls travel over the bus as they
    // would between two programs.
    KivPrivateSessionBus bus_;
    RecordingService service_;
    QDBusConnection serviceBus_ = bus_.connect(QStringLiteral("service"));
    std::unique_ptr<KivDesktopNotices> notices_;
};

TEST_P(SilencingOptions, OnlyKindsSwitchedOnAreShown) {
    const auto& c = GetParam();
    KivContactViewController bob(bobData(), 20, 0, nullptr);
    Opened opened;
    KivNotifications notifications(*notices_, {}, {}, hooksFor(bob, opened));
    KivNotificationsSettings options;
    options.popupMessage = c.popupMessage;
    options.popupStatus = c.popupStatus;
    options.popupLetter = c.popupLetter;
    notifications.applyNotificationSettings(options);
    // Kinds 0 to 5 are posted in order, and each body carries its number inside markup.
    for (int kind = 0; kind < 6; ++kind)
        notifications.showNotification(kind, "Bob", QStringLiteral("<b>%1</b>").arg(kind), {},
                                       &bob);
    // These three must be dropped: an unknown kind, an empty title and an empty body. Any that got
    // through would add an entry to kinds and break the comparison below.
    notifications.showNotification(9, "Bob", "unknown kind");
    notifications.showNotification(0, "", "no title");
    notifications.showNotification(0, "Bob", "");
    // A notice that must arrive, to know the others had their chance.
    notifications.showNotification(KivNotifications::buzz, "Bob", "last");
    // Calls from one sender arrive in order, so once "last" is here, everything posted before it
    // has arrived or was never sent. Its kind is then removed, because the expected lists do not
    // include it.
    ASSERT_TRUE(kivtest::waitUntil([&] { return service_.bodies.contains("last"); }, 5s));
    service_.kinds.removeLast();
    EXPECT_EQ(service_.kinds.join(u' ').toStdString(), c.shown);
    // Peer text is shown as text where the service renders markup.
    EXPECT_EQ(service_.bodies.first().toStdString().substr(0, 4), "&lt;");
}

// The letter option silences both NotifyLetter and NotifyMail. NotifyBuzz and NotifyAuth have no
// switch among the three and appear in each list.
INSTANTIATE_TEST_SUITE_P(
    Options, SilencingOptions,
    ::testing::Values(
        SilenceCase{"AllOn", true, true, true,
                    "NotifyMessage NotifyStatus NotifyLetter NotifyMail NotifyBuzz NotifyAuth"},
        SilenceCase{"MessagesOff", false, true, true,
                    "NotifyStatus NotifyLetter NotifyMail NotifyBuzz NotifyAuth"},
        SilenceCase{"StatusOff", true, false, true,
                    "NotifyMessage NotifyLetter NotifyMail NotifyBuzz NotifyAuth"},
        SilenceCase{"LettersOff", true, true, false,
                    "NotifyMessage NotifyStatus NotifyBuzz NotifyAuth"},
        SilenceCase{"AllOffKeepsWakeUpsAndAuthorizations", false, false, false,
                    "NotifyBuzz NotifyAuth"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeClicks, EachKindOpensItsWindow) {
    // No connection was ever opened under this name, so this object is not linked to a bus. Clicks
    // are passed in directly below.
    KivDesktopNotices notices("Kiv test", QDBusConnection(QStringLiteral("none")));
    KivContactViewController bob(bobData(), 20, 0, nullptr);
    Opened opened;
    KivServiceSettings service;
    service.webmailHost = "mail.test";
    KivNotifications notifications(notices, {}, service, hooksFor(bob, opened));
    // A context is the kind, a colon and the contact's address, with "nil" where there is no
    // contact.
    EXPECT_EQ(KivNotifications::clickContext(KivNotifications::status, &bob),
              "NotifyStatus:bob@kiv.test");
    EXPECT_EQ(KivNotifications::clickContext(KivNotifications::mail, nullptr), "NotifyMail:nil");
    // Of the ten contexts, the message, status and buzz ones for bob open his conversation, the
    // auth one opens the request, and mail and letter each open the web page. The other four have
    // no contact, an unknown contact, an unknown kind or no colon, and must open nothing.
    for (const char* context :
         {"NotifyMessage:bob@kiv.test", "NotifyStatus:bob@kiv.test", "NotifyBuzz:bob@kiv.test",
          "NotifyAuth:bob@kiv.test", "NotifyMail:nil", "NotifyLetter:nil", "NotifyMessage:nil",
          "NotifyMessage:gone@kiv.test", "NotifyOther:bob@kiv.test", "no colon"})
        notifications.notificationWasClicked(context);
    EXPECT_EQ(opened.conversations, QStringList(3, "bob@kiv.test"));
    EXPECT_EQ(opened.authorizations, QStringList{"bob@kiv.test"});
    EXPECT_EQ(opened.pages, QList<QUrl>(2, QUrl("http://mail.test/cgi-bin/start")));
}

// dunst, configured so that a left click runs the notice's default action.
class RealDaemon : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip comes before the assertions, so a machine without dunst reports a skipped test
        // and not a failure.
        if (!QFileInfo(QStringLiteral("/usr/bin/dunst")).isExecutable())
            GTEST_SKIP() << "dunst is not installed";
        ASSERT_TRUE(display_.started()) << display_.error().toStdString();
        ASSERT_TRUE(bus_.started()) << bus_.error().toStdString();
        QProcessEnvironment environment = display_.environment();
        // The daemon must join the private bus and the virtual display, not those of the user's
        // session. The home and configuration folders are replaced too, so personal dunst settings
        // play no part.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path());
        QFile config(home_.filePath(QStringLiteral("dunstrc")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // An idle threshold of 0 keeps dunst from holding notices while there is no input, which
        // is the normal state of the virtual display. The action is listed before the close, so it
        // runs while the notice still exists.
        config.write(
            "[global]\n    idle_threshold = 0\n"
            "    mouse_left_click = do_action, close_current\n");
        // Closing writes the buffered text to disk before dunst starts and reads it.
        config.close();
        ASSERT_TRUE(daemon_.start(QStringLiteral("/usr/bin/dunst"),
                                  {QStringLiteral("-config"), config.fileName()}, environment))
            << daemon_.error().toStdString();
        // A running process does not yet answer calls. Owning the name shows that the daemon is on
        // the bus before a test posts anything.
        ASSERT_TRUE(bus_.waitForName(kService));
        notices_ = std::make_unique<KivDesktopNotices>(QStringLiteral("Kiv test"), bus_.connect());
    }

    // The daemon is declared after the display, the bus and the home folder, so it is stopped
    // while they still exist.
    KivXvfbDisplay display_;
    KivPrivateSessionBus bus_;
    QTemporaryDir home_;
    kivtest::TestProcess daemon_;
    std::unique_ptr<KivDesktopNotices> notices_;
};

TEST_F(RealDaemon, ClickOnAMessageNoticeOpensTheConversation) {
    KivContactViewController bob(bobData(), 20, 0, nullptr);
    Opened opened;
    KivNotifications notifications(*notices_, {}, {}, hooksFor(bob, opened));
    notifications.showNotification(KivNotifications::message, "Bob", "<i>hi</i> & bye", {}, &bob);
    kivtest::TestProcess xdotool;
    // One xdotool chain does the click: --sync waits for the notice's window to appear, %1 stands
    // for the first window found, and the pointer moves to 20,20 inside it before button 1 is
    // pressed. The "%1" is for xdotool and is not filled in by Qt.
    ASSERT_TRUE(xdotool.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("^Dunst$"), QStringLiteral("mousemove"),
         QStringLiteral("--window"), QStringLiteral("%1"), QStringLiteral("20"),
         QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")},
        display_.environment()));
    // The click returns through dunst and the bus, so it is delivered only while events are
    // processed.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !opened.conversations.isEmpty(); }, 10s));
    EXPECT_EQ(opened.conversations, QStringList{"bob@kiv.test"});
}

TEST_F(RealDaemon, ANoticeThatExpiresOpensNothing) {
    KivContactViewController bob(bobData(), 20, 0, nullptr);
    Opened opened;
    KivNotifications notifications(*notices_, {}, {}, hooksFor(bob, opened));
    QSignalSpy timedOut(notices_.get(), &KivDesktopNotices::timedOut);
    // Posted directly, because the test needs a lifetime of 500 ms. The mail context would open
    // the web page if it were clicked, so an expiry mistaken for a click would show up in
    // opened.pages.
    notices_->post(KivDesktopNotices::Kind::mail, "Mail", "2 new", {},
                   KivNotifications::clickContext(KivNotifications::mail, nullptr), 500ms);
    // Waiting for the expiry signal matters: before it, the list of pages would be empty in any
    // case.
    ASSERT_TRUE(kivtest::waitUntil([&] { return timedOut.count() == 1; }, 10s));
    EXPECT_TRUE(opened.pages.isEmpty());
}

}  // namespace

#include "KivNotificationsTest.moc"
