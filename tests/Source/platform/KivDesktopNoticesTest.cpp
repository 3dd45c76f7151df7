/*
 * Checks desktop notices against real notification daemons and against a recording service, each
 * on a private session bus. A notice is posted with a context string, which has to come back when
 * the notice is clicked or times out, or be handed to the tray when no service exists. The real
 * daemons show that clicks and time-outs work from end to end; the recording service shows what
 * was sent. Calls and signals travel through the event loop, so the tests wait for conditions
 * instead of checking at once.
 */
#include "KivDesktopNotices.h"
#include "KivPrivateSessionBus.h"
#include "KivTestProcess.h"
#include "KivTestWait.h"
#include "KivXvfbDisplay.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The same string serves as the bus name of the service and as the interface name of its signals.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A real notification daemon on a private session bus, drawing its bubbles on
// a virtual display.
struct Daemon {
    const char* name;
    const char* program;
    // A regular expression, anchored at both ends so that no other window whose title merely
    // contains the word is clicked.
    const char* bubbleTitle;  // the bubble window's name, for xdotool
};

void PrintTo(const Daemon& daemon, std::ostream* out) {
    *out << daemon.name;
}

// dunst's own configuration: a left click runs the notice's default action,
// and a notice times out even while nobody touches the keyboard.
const char* const kDunstConfig =
    "[global]\n"
    "    idle_threshold = 0\n"
    "    mouse_left_click = do_action, close_current\n";

class NotificationDaemonTest : public ::testing::TestWithParam<Daemon> {
  protected:
    // The order matters: the daemon needs the display and the bus to be running, and the client is
    // created last, when there is a service to find.
    void SetUp() override {
        const QString program = QString::fromLatin1(GetParam().program);
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << program.toStdString() << " is not installed";
        ASSERT_TRUE(display_.started()) << display_.error().toStdString();
        ASSERT_TRUE(bus_.started()) << bus_.error().toStdString();
        ASSERT_TRUE(home_.isValid());
        // The daemon draws on the virtual display, talks to the private bus and reads its settings
        // from an empty home, so the desktop and the settings of whoever runs the tests play no
        // part.
        QProcessEnvironment environment = display_.environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path());
        QStringList arguments;
        if (program.endsWith(QLatin1String("dunst"))) {
            QFile config(home_.filePath(QStringLiteral("dunstrc")));
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(kDunstConfig);
            config.close();
            arguments << QStringLiteral("-config") << config.fileName();
        }
        ASSERT_TRUE(daemon_.start(program, arguments, environment))
            << daemon_.error().toStdString();
        // A started process does not yet own its name on the bus. Without this wait the client
        // could find no service and fall back to the tray.
        ASSERT_TRUE(bus_.waitForName(kService));
        notices_ = std::make_unique<KivDesktopNotices>(QStringLiteral("Kiv test"), bus_.connect());
    }

    // Clicks into the daemon's bubble on the display.
    void clickBubble() {
        kivtest::TestProcess xdotool;
        const QString title = QString::fromLatin1(GetParam().bubbleTitle);
        // One xdotool call does it all: it searches for the visible window by its title, moves the
        // pointer to 20, 20 inside the first match, which %1 stands for, and presses the left
        // button.
        ASSERT_TRUE(xdotool.start(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), title, QStringLiteral("mousemove"),
             QStringLiteral("--window"), QStringLiteral("%1"), QStringLiteral("20"),
             QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")},
            display_.environment()));
        // `search --sync` waits for the bubble; the event loop goes on meanwhile.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return xdotool.process().state() == QProcess::NotRunning; }, 10s));
        ASSERT_EQ(xdotool.process().exitCode(), 0)
            << xdotool.process().readAllStandardError().toStdString();
    }

    // Destroyed from the bottom up: the client goes first, then the daemon, and last the bus and
    // the display that the daemon depends on.
    KivXvfbDisplay display_;
    KivPrivateSessionBus bus_;
    QTemporaryDir home_;
    kivtest::TestProcess daemon_;
    std::unique_ptr<KivDesktopNotices> notices_;
};

// A class of its own, so that the time-out test can be instantiated with a shorter list of daemons
// than the click test.
class ExpiringDaemonTest : public NotificationDaemonTest {};

const Daemon kNotificationDaemon{
    "notification_daemon", "/usr/lib/notification-daemon/notification-daemon", "^Notification$"};
const Daemon kDunst{"dunst", "/usr/bin/dunst", "^Dunst$"};

}  // namespace

TEST_P(NotificationDaemonTest, AClickComesBackWithTheNoticesContext) {
    QSignalSpy clicked(notices_.get(), &KivDesktopNotices::clicked);
    QSignalSpy tray(notices_.get(), &KivDesktopNotices::trayMessageNeeded);
    // Along with a picture, the body carries markup characters, so a real daemon has to accept
    // both before the click can come back.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    notices_->post(KivDesktopNotices::Kind::message, QStringLiteral("Ann"),
                   QStringLiteral("<b>hi</b> & bye"), picture,
                   QStringLiteral("NotifyMessage:ann@example.test"));
    clickBubble();
    ASSERT_TRUE(kivtest::waitUntil([&] { return clicked.count() == 1; }));
    EXPECT_EQ(clicked.first().first().toString(), QStringLiteral("NotifyMessage:ann@example.test"));
    // A notice that was delivered must not appear in the tray as well.
    EXPECT_EQ(tray.count(), 0);
}

// notification-daemon keeps its bubbles until clicked on a display without a
// window manager, so only dunst shows the time-out.
TEST_P(ExpiringDaemonTest, ANoticeThatExpiresReportsATimeOut) {
    QSignalSpy clicked(notices_.get(), &KivDesktopNotices::clicked);
    QSignalSpy timedOut(notices_.get(), &KivDesktopNotices::timedOut);
    notices_->post(KivDesktopNotices::Kind::mail, QStringLiteral("Mail"), QStringLiteral("2 new"),
                   {}, QStringLiteral("NotifyMail:nil"), 500ms);
    ASSERT_TRUE(kivtest::waitUntil([&] { return timedOut.count() == 1; }));
    EXPECT_EQ(timedOut.first().first().toString(), QStringLiteral("NotifyMail:nil"));
    // Running out of time must not be reported as a click too.
    EXPECT_EQ(clicked.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Daemons, NotificationDaemonTest,
                         ::testing::Values(kNotificationDaemon, kDunst),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Daemons, ExpiringDaemonTest, ::testing::Values(kDunst),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A notification service whose capabilities the test chooses and which
// keeps what it was sent: the real daemon cannot say how it received a body.
class RecordingService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    QStringList capabilities;
    QString lastBody;
    QVariantMap lastHints;
    // Both the id of the next notice and a counter: the first notice gets 7, so a value of 8 means
    // that exactly one was sent.
    uint nextId = 7;

  public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        lastBody = body;
        lastHints = hints;
        return nextId++;
    }
};

// The recording service on a private bus, and the notices of the client.
class RecordingServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.started()) << bus_.error().toStdString();
        service_.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
        // The object is registered before the name, so a client that sees the name on the bus can
        // already call the service.
        ASSERT_TRUE(serviceBus_.registerObject(kPath, &service_, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus_.registerService(kService));
        notices_ = std::make_unique<KivDesktopNotices>(QStringLiteral("Kiv test"), bus_.connect());
    }

    KivPrivateSessionBus bus_;
    RecordingService service_;
    // Initialised from bus_, which therefore has to be declared above it. The service gets a named
    // connection of its own, apart from the client's, as a separate program would.
    QDBusConnection serviceBus_ = bus_.connect(QStringLiteral("service"));
    std::unique_ptr<KivDesktopNotices> notices_;
};

struct MarkupCase {
    const char* name;
    bool markup;
    const char* sent;
};

void PrintTo(const MarkupCase& c, std::ostream* out) {
    *out << c.name;
}

class NoticeBodyTest : public RecordingServiceTest,
                       public ::testing::WithParamInterface<MarkupCase> {};

}  // namespace

TEST_P(NoticeBodyTest, EscapesTheBodyOnlyWhereTheServiceRendersMarkup) {
    // Added before the first post, so the capability is on the list by the time a notice is sent.
    if (GetParam().markup) service_.capabilities << QStringLiteral("body-markup");
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    notices_->post(KivDesktopNotices::Kind::status, QStringLiteral("Bob"),
                   QStringLiteral("<img src=x> & \"more\""), picture,
                   QStringLiteral("NotifyStatus:b@x"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !service_.lastBody.isEmpty(); }));
    EXPECT_EQ(service_.lastBody.toStdString(), GetParam().sent);
    EXPECT_EQ(service_.lastHints.value(QStringLiteral("x-kiv-kind")).toString(),
              QStringLiteral("NotifyStatus"));
    // The image travels as a structure, and its fields have to be read in exactly the order in
    // which they were written. The pixels come last.
    const auto image =
        service_.lastHints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray data;
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> data;
    image.endStructure();
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
    // The size is checked against the stride and not the width, because a row may be longer than
    // its pixels.
    EXPECT_EQ(data.size(), qsizetype(stride) * height);
    // The length is given because the expected bytes contain zeros, at which a plain string would
    // end. QImage keeps this format as 32-bit ARGB values, so matching RGBA bytes show that the
    // pixels were converted.
    EXPECT_EQ(data.left(4), QByteArray("\xff\x00\x00\xff", 4)) << "RGBA, red";
}

INSTANTIATE_TEST_SUITE_P(Services, NoticeBodyTest,
                         ::testing::Values(MarkupCase{"markup", true,
                                                      "&lt;img src=x&gt; &amp; &quot;more&quot;"},
                                           MarkupCase{"plain", false, "<img src=x> & \"more\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingServiceTest, IgnoresClicksFromAnotherClient) {
    QSignalSpy clicked(notices_.get(), &KivDesktopNotices::clicked);
    notices_->post(KivDesktopNotices::Kind::buzz, QStringLiteral("Buzz"), QStringLiteral("!"), {},
                   QStringLiteral("NotifyBuzz:c@x"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !service_.lastBody.isEmpty(); }));
    // The body shows that the call has arrived, but the reply with the id still has to travel
    // back. The client must know id 7 before a click on it can mean anything.
    kivtest::processEventsFor(100ms);

    // Sends the signal for a click on notice 7. Path, interface and contents are the same for both
    // callers, so the sending connection is the one difference.
    auto invoke = [&](QDBusConnection& from) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        // The cast matters: D-Bus arguments are typed, and a plain int would give the signal
        // another signature.
        signal << uint(7) << QStringLiteral("default");
        ASSERT_TRUE(from.send(signal));
    };
    QDBusConnection impostor = bus_.connect(QStringLiteral("impostor"));
    invoke(impostor);
    // Nothing is expected to happen, so there is no condition to wait for and a fixed time has to
    // do.
    kivtest::processEventsFor(200ms);
    EXPECT_EQ(clicked.count(), 0);
    // The same signal from the owner of the service name does count, so the first one was ignored
    // for its sender and not for a mistake in its contents.
    invoke(serviceBus_);
    EXPECT_TRUE(kivtest::waitUntil([&] { return clicked.count() == 1; }));
}

TEST_F(RecordingServiceTest, DropsTheKindsSwitchedOff) {
    notices_->setKindEnabled(KivDesktopNotices::Kind::status, false);
    notices_->post(KivDesktopNotices::Kind::status, QStringLiteral("Bob"), QStringLiteral("away"),
                   {}, QStringLiteral("NotifyStatus:b@x"));
    // Posted after the switched-off kind, so its arrival marks the point by which the earlier
    // notice would have been sent too.
    notices_->post(KivDesktopNotices::Kind::message, QStringLiteral("Bob"), QStringLiteral("hi"),
                   {}, QStringLiteral("NotifyMessage:b@x"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !service_.lastBody.isEmpty(); }));
    kivtest::processEventsFor(100ms);
    EXPECT_EQ(service_.lastBody, QStringLiteral("hi"));
    EXPECT_EQ(service_.nextId, 8u) << "the switched-off kind was sent";

    notices_->setKindEnabled(KivDesktopNotices::Kind::status, true);
    notices_->post(KivDesktopNotices::Kind::status, QStringLiteral("Bob"), QStringLiteral("back"),
                   {}, QStringLiteral("NotifyStatus:b@x"));
    // The notice refused earlier is not sent late: the body seen here is that of the new one.
    EXPECT_TRUE(kivtest::waitUntil([&] { return service_.lastBody == QStringLiteral("back"); }));
}

// The bus runs but nobody owns the notification name. Both notices have to come out as tray
// messages, in the order posted, with the body as the signal's second argument and the context as
// its third.
TEST(DesktopNotices, FallsBackToTheTrayWithoutANotificationService) {
    KivPrivateSessionBus bus;
    ASSERT_TRUE(bus.started());
    KivDesktopNotices notices(QStringLiteral("Kiv test"), bus.connect());
    QSignalSpy tray(&notices, &KivDesktopNotices::trayMessageNeeded);
    notices.post(KivDesktopNotices::Kind::auth, QStringLiteral("Request"), QStringLiteral("from d"),
                 {}, QStringLiteral("NotifyAuth:d@x"));
    notices.post(KivDesktopNotices::Kind::auth, QStringLiteral("Request"), QStringLiteral("from e"),
                 {}, QStringLiteral("NotifyAuth:e@x"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return tray.count() == 2; }));
    EXPECT_EQ(tray.at(0).at(1).toString(), QStringLiteral("from d"));
    EXPECT_EQ(tray.at(1).at(2).toString(), QStringLiteral("NotifyAuth:e@x"));
}

#include "KivDesktopNoticesTest.moc"
