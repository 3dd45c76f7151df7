/*
 * Checks the settings controller against a real data file in a temporary directory. Tests write
 * raw lines or call the setters, then load a controller and compare what it shows. One table of
 * keys drives the checks of defaults, stored values and unreadable values, and smaller tables
 * cover range rules and refused proxy credentials. The proxy password arrives later than the other
 * settings, so most tests get their controller from a helper that waits for it.
 */
#include "KivOptionGroups.h"
#include "KivPasswordStore.h"
#include "KivSettings.h"
#include "KivSettingsController.h"
#include "KivTestWait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace std::chrono_literals;

namespace {

// GoogleTest builds a new fixture for each test, so each starts from its own empty directory and
// no stored value leaks into the next one.
class SettingsControllerTest : public ::testing::Test {
  protected:
    // A controller over the data root whose proxy password has arrived.
    std::unique_ptr<KivSettingsController> makeController() {
        auto controller = std::make_unique<KivSettingsController>(root_, passwords_);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        // After a timeout the controller is still returned and the test goes on, marked as failed.
        EXPECT_TRUE(kivtest::waitUntil([&] { return !controller->isProxyPasswordPending(); }, 5s));
        return controller;
    }
    // Replaces the whole global file with the given bytes. Call it before makeController(), which
    // loads the file. A failed ASSERT leaves only this helper, not the test that called it.
    void writeGlobalFile(const QByteArray& bytes) {
        ASSERT_TRUE(KivSettings::prepare(root_, KivSettings::globalFile()));
        QFile file(root_.path(KivSettings::globalFile()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are flushed when file goes out of scope, so they are on disk once the helper
        // returns.
        file.write(bytes);
    }

    // The declaration order matters: root_ takes its path from dir_, and passwords_ is built on
    // root_.
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};
    KivPasswordStore passwords_{root_, nullptr, KivPasswordCipher::Key{}};
};

// One key: how the controller shows its value, its default, and a stored text
// with the value that text must load as.
struct KeyCase {
    // Used as it stands on the left of "=" in the file, and through caseName() as the name of the
    // test.
    const char* key;
    // Turns the field into text, so that flags, numbers and strings fit in one table and are
    // compared in the same way.
    std::function<QString(const KivSettingsController&)> value;
    // Expected from an empty data root, and for typed keys also when the stored text cannot be
    // read.
    const char* defaultValue;
    // Differs from the default in each row, so that ignoring the file would normally show up as a
    // failure.
    const char* stored;
    // Kept apart from the stored text because loading can change it, as it does for
    // contacts/sortByStatus and service/publicMailDomains.
    const char* loaded;
    bool anyTextIsValid = false;  // text values: nothing reads as unreadable
};

// Gives the same letters that the file uses for flags, so the table reads alike in all its
// columns.
QString yesNo(bool value) {
    return value ? "Y" : "N";
}

// Makes a lambda that reads one field of one settings group. FIELD(getCommonSettings, idleTime,
// NUMBER) becomes a function returning QString::number(c.getCommonSettings().idleTime). The format
// may itself be a macro, since its name meets its parentheses only after FIELD has been expanded.
#define FIELD(getter, field, format) \
    [](const KivSettingsController& c) { return format(c.getter().field); }
#define NUMBER(x) QString::number(x)
// Lets string fields go through the same format slot as flags and numbers.
#define TEXT(x) QString(x)

// A new global key needs one row here to get its default and stored value tested. Leave
// anyTextIsValid out for flags and numbers, which also adds the test with an unreadable text; set
// it for strings and lists, where that text would be a value like any other.
const KeyCase kKeyCases[] = {
    {"common/awayIdle", FIELD(getCommonSettings, awayWhenIdle, yesNo), "N", "Y", "Y"},
    {"common/idleTime", FIELD(getCommonSettings, idleTime, NUMBER), "10", "25", "25"},
    {"common/awayLock", FIELD(getCommonSettings, awayWhenLock, yesNo), "N", "Y", "Y"},
    {"common/awaySaver", FIELD(getCommonSettings, awayWhenScreenSaver, yesNo), "N", "Y", "Y"},
    {"common/autostart", FIELD(getCommonSettings, autoStart, yesNo), "Y", "N", "N"},
    {"common/sendInfo", FIELD(getCommonSettings, notifyAboutClient, yesNo), "Y", "N", "N"},
    {"connection/proxy", FIELD(getConnectionSettings, connProxy, NUMBER), "0", "2", "2"},
    {"connection/server", FIELD(getConnectionSettings, connServer, TEXT), "", "proxy.test",
     "proxy.test", true},
    {"connection/port", FIELD(getConnectionSettings, connPort, NUMBER), "0", "1080", "1080"},
    {"connection/auth", FIELD(getConnectionSettings, connAuth, yesNo), "N", "Y", "Y"},
    {"connection/username", FIELD(getConnectionSettings, connUsername, TEXT), "", "me", "me", true},
    {"messages/tabsInMessageWindow", FIELD(getMessagesSettings, msTabsInMessageWindow, yesNo), "Y",
     "N", "N"},
    {"messages/loadHistoryInMessageWindow",
     FIELD(getMessagesSettings, msLoadHistoryInMessageWindow, yesNo), "Y", "N", "N"},
    {"messages/loadHistoryMessagesCount",
     FIELD(getMessagesSettings, msLoadHistoryMessagesCount, NUMBER), "6", "20", "20"},
    {"messages/saveMessagesInArchive", FIELD(getMessagesSettings, msSaveMessagesInArchive, yesNo),
     "Y", "N", "N"},
    {"messages/showLastMessagesFirst", FIELD(getMessagesSettings, msShowLastMessagesFirst, yesNo),
     "Y", "N", "N"},
    {"messages/notifyAboutWriting", FIELD(getMessagesSettings, msNotifyAboutWriting, yesNo), "Y",
     "N", "N"},
    {"messages/openWindowOnMessage", FIELD(getMessagesSettings, msOpenWindowOnMessage, yesNo), "N",
     "Y", "Y"},
    {"messages/useEnterToSend", FIELD(getMessagesSettings, msUseEnterToSend, yesNo), "N", "Y", "Y"},
    {"messages/useEnterEnterToSend", FIELD(getMessagesSettings, msUseEnterEnterToSend, yesNo), "N",
     "Y", "Y"},
    {"messages/useCtrlEnterToSend", FIELD(getMessagesSettings, msUseCommandEnterToSend, yesNo), "Y",
     "N", "N"},
    {"messages/useCommandSToSend", FIELD(getMessagesSettings, msUseCommandSToSend, yesNo), "Y", "N",
     "N"},
    {"messages/closeWindowAfterMessageSent",
     FIELD(getMessagesSettings, msCloseWindowAfterMessageSent, yesNo), "N", "Y", "Y"},
    {"messages/showSmilesInGraphicMode", FIELD(getMessagesSettings, msGraphicalSmiles, yesNo), "Y",
     "N", "N"},
    {"contacts/stayOnTop", FIELD(getContactsSettings, csStayOnTop, yesNo), "N", "Y", "Y"},
    {"contacts/onlineContactsOnly", FIELD(getContactsSettings, csOnlineContactsOnly, yesNo), "N",
     "Y", "Y"},
    {"contacts/noPhoto", FIELD(getContactsSettings, csNoPhoto, yesNo), "N", "Y", "Y"},
    {"contacts/sortByGroups", FIELD(getContactsSettings, csSortByGroups, yesNo), "Y", "N", "N"},
    {"contacts/sortAlphabetically", FIELD(getContactsSettings, csSortAlphabetically, yesNo), "Y",
     "N", "N"},
    {"contacts/sortByStatus", FIELD(getContactsSettings, csSortByStatus, yesNo), "N", "Y",
     "N"},  // alphabetical sorting (the default) wins
    {"contacts/stickyWindow", FIELD(getContactsSettings, csStickyWindow, yesNo), "Y", "N", "N"},
    {"language/language", FIELD(getLanguageSettings, lngLanguage, NUMBER), "0", "1", "1"},
    {"antispam/type", FIELD(getAntispamSettings, type, NUMBER), "1", "2", "2"},
    {"notifications/sound_scheme", FIELD(getNotificationsSettings, soundScheme, NUMBER), "1", "2",
     "2"},
    {"notifications/sound_mail", FIELD(getNotificationsSettings, pathNewMail, TEXT), "default",
     "/s/mail.wav", "/s/mail.wav", true},
    {"notifications/sound_auth", FIELD(getNotificationsSettings, pathIncomingAuthRequest, TEXT),
     "default", "a.wav", "a.wav", true},
    {"notifications/sound_message", FIELD(getNotificationsSettings, pathIncomingMessage, TEXT),
     "default", "m.wav", "m.wav", true},
    {"notifications/sound_outgoing", FIELD(getNotificationsSettings, pathOutgoing, TEXT), "default",
     "o.wav", "o.wav", true},
    {"notifications/sound_buzz", FIELD(getNotificationsSettings, pathBuzz, TEXT), "default",
     "b.wav", "b.wav", true},
    {"notifications/birthday", FIELD(getNotificationsSettings, notifyBirthday, yesNo), "Y", "N",
     "N"},
    {"notifications/birthday_connect",
     FIELD(getNotificationsSettings, notifyBirthdayEveryConnect, yesNo), "Y", "N", "N"},
    {"notifications/birthday_hours",
     FIELD(getNotificationsSettings, notifyBirthdayEveryHours, yesNo), "Y", "N", "N"},
    {"notifications/birthday_days_count",
     FIELD(getNotificationsSettings, notifyBirthdayDays, NUMBER), "3", "7", "7"},
    {"notifications/birthday_hours_count",
     FIELD(getNotificationsSettings, notifyBirthdayHours, NUMBER), "6", "2", "2"},
    {"notifications/popup_status", FIELD(getNotificationsSettings, popupStatus, yesNo), "Y", "N",
     "N"},
    {"notifications/popup_message", FIELD(getNotificationsSettings, popupMessage, yesNo), "Y", "N",
     "N"},
    {"notifications/popup_letter", FIELD(getNotificationsSettings, popupLetter, yesNo), "Y", "N",
     "N"},
    {"service/brokerHost", FIELD(getServiceSettings, brokerHost, TEXT), "broker.quorla.example",
     "127.0.0.1", "127.0.0.1", true},
    {"service/brokerPort", FIELD(getServiceSettings, brokerPort, NUMBER), "0", "40123", "40123"},
    {"service/webAuthHost", FIELD(getServiceSettings, webAuthHost, TEXT), "auth.quorla.example",
     "127.0.0.1:8080", "127.0.0.1:8080", true},
    {"service/webAuthPageAsIs", FIELD(getServiceSettings, webAuthPageAsIs, yesNo), "N", "Y", "Y"},
    {"service/pictureHost", FIELD(getServiceSettings, pictureHost, TEXT), "avatars.quorla.example",
     "127.0.0.1:81", "127.0.0.1:81", true},
    {"service/publicMailDomains",
     [](const KivSettingsController& c) {
         // Joined with a sign that the domains do not contain, so a list can be compared as one
         // text. The stored "quorla.test,,other.test" must give "quorla.test|other.test": the
         // empty entry between the commas is dropped.
         return c.getServiceSettings().publicMailDomains.join('|');
     },
     "quorla.test|inbox.quorla.test|list.quorla.test|bk.quorla.test", "quorla.test,,other.test",
     "quorla.test|other.test", true},
};

#undef FIELD
#undef NUMBER
#undef TEXT

// GoogleTest finds this overload by its name and the namespace of KeyCase, and prints the key in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.key;
}

// GoogleTest takes only letters, digits and underscores in the name of a parameterized test, so
// "common/idleTime" becomes "common_idleTime". Two keys that differ only in such a sign would
// collide, and names must be unique within a suite.
std::string caseName(const char* key) {
    std::string name(key);
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    // The cast in the loop above is needed because isalnum is undefined for negative values, which
    // a plain char can hold.
    return name;
}

// Joins the fixture with a table row, so every key is tested alone in a data root of its own.
class SettingsKeys : public SettingsControllerTest,
                     public ::testing::WithParamInterface<KeyCase> {};

// No file is written first, so the values can come only from the controller's own defaults.
TEST_P(SettingsKeys, DefaultFromAnEmptyDataRoot) {
    auto controller = makeController();
    EXPECT_EQ(GetParam().value(*controller), GetParam().defaultValue);
}

TEST_P(SettingsKeys, StoredValueLoads) {
    // The file holds this single line; the other keys are absent and keep their defaults, which is
    // why sortByStatus still loses to alphabetical sorting here.
    writeGlobalFile(QByteArray(GetParam().key) + "=" + GetParam().stored + "\n");
    auto controller = makeController();
    EXPECT_EQ(GetParam().value(*controller), GetParam().loaded);
}

// Runs both tests above once for each row of the table, named after the row's key.
INSTANTIATE_TEST_SUITE_P(GlobalDataFile, SettingsKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return caseName(info.param.key); });

// The keys whose value has a type: a text that is not of it gives the default.
std::vector<KeyCase> typedKeyCases() {
    // Filters the one table instead of keeping a second list, so a new typed row is picked up
    // without further work.
    std::vector<KeyCase> cases;
    for (const KeyCase& c : kKeyCases)
        if (!c.anyTextIsValid) cases.push_back(c);
    return cases;
}

// A suite of its own, because an instantiation applies to every TEST_P of its suite, and the test
// below must not run for rows where any text is valid.
class SettingsTypedKeys : public SettingsControllerTest,
                          public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SettingsTypedKeys, UnreadableValueGivesTheDefault) {
    // The byte FF never occurs in valid UTF-8, and the rest is neither a number nor Y or N. The
    // question mark also ends the hex escape: with "bad" directly after it, the letters would be
    // read as further hex digits.
    writeGlobalFile(QByteArray(GetParam().key) + "=\xff?bad\n");
    auto controller = makeController();
    EXPECT_EQ(GetParam().value(*controller), GetParam().defaultValue);
}

INSTANTIATE_TEST_SUITE_P(GlobalDataFile, SettingsTypedKeys, ::testing::ValuesIn(typedKeyCases()),
                         [](const auto& info) { return caseName(info.param.key); });

// For rules that need several lines in the file or a check on something other than one field,
// which the key table cannot express.
struct RangeCase {
    const char* name;
    // The complete contents of the file, each line with its own newline.
    const char* file;
    // A yes or no answer only, so it is the case's name that tells which rule failed.
    std::function<bool(const KivSettingsController&)> holds;
};

class SettingsRangeRules : public SettingsControllerTest,
                           public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SettingsRangeRules, Apply) {
    writeGlobalFile(GetParam().file);
    auto controller = makeController();
    EXPECT_TRUE(GetParam().holds(*controller));
}

// Values out of range fall back to the default instead of being cut to the nearest limit: a
// history count of 0 or -3 gives 6, and an idle time of 70000, above the 65535 that 16 bits can
// hold, gives 10. A frame 40 wide or 20 high is dropped as a whole, while 41 by 21 is kept along
// with its fractional x of 10.5. An unknown page leads to "tbiCommon".
INSTANTIATE_TEST_SUITE_P(
    Loading, SettingsRangeRules,
    ::testing::Values(
        RangeCase{"history_count_zero", "messages/loadHistoryMessagesCount=0\n",
                  [](auto& c) { return c.getMessagesSettings().msLoadHistoryMessagesCount == 6; }},
        RangeCase{"history_count_negative", "messages/loadHistoryMessagesCount=-3\n",
                  [](auto& c) { return c.getMessagesSettings().msLoadHistoryMessagesCount == 6; }},
        RangeCase{"idle_time_beyond_16_bits", "common/idleTime=70000\n",
                  [](auto& c) { return c.getCommonSettings().idleTime == 10; }},
        RangeCase{"proxy_port_negative", "connection/port=-1\n",
                  [](auto& c) { return c.getConnectionSettings().connPort == 0; }},
        RangeCase{"sort_by_status_when_not_alphabetical",
                  "contacts/sortAlphabetically=N\ncontacts/sortByStatus=Y\n",
                  [](auto& c) { return c.getContactsSettings().csSortByStatus; }},
        RangeCase{"birthday_days_zero", "notifications/birthday_days_count=0\n",
                  [](auto& c) { return c.getNotificationsSettings().notifyBirthdayDays == 3; }},
        RangeCase{"birthday_hours_negative", "notifications/birthday_hours_count=-1\n",
                  [](auto& c) { return c.getNotificationsSettings().notifyBirthdayHours == 6; }},
        RangeCase{"frame_too_narrow",
                  "general/window_x=10.0\ngeneral/window_y=10\ngeneral/window_w=40\ngeneral/"
                  "window_h=300\n",
                  [](auto& c) { return !c.contactListFrame().has_value(); }},
        RangeCase{"frame_too_low", "general/window_w=300\ngeneral/window_h=20\n",
                  [](auto& c) { return !c.contactListFrame().has_value(); }},
        RangeCase{"frame_kept",
                  "general/window_x=10.500000\ngeneral/window_y=20\ngeneral/window_w=41\ngeneral/"
                  "window_h=21\n",
                  [](auto& c) { return c.contactListFrame() == QRectF(10.5, 20, 41, 21); }},
        RangeCase{"unknown_page", "settings/currentTab=tbiNowhere\n",
                  [](auto& c) { return c.currentTab() == "tbiCommon"; }},
        RangeCase{"known_page", "settings/currentTab=tbiAntispam\n",
                  [](auto& c) { return c.currentTab() == "tbiAntispam"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends every group through its setter and the disk into a second controller. The groups are
// compared as whole structs, so fields left at their defaults have to survive as well.
TEST_F(SettingsControllerTest, GroupsRoundTripThroughTheFile) {
    KivCommonSettings common{true, 25, true, true, false, false};
    KivConnectionSettings connection{KivProxyHttp, "proxy.test", 3128, true, "me", "secret"};
    KivMessagesSettings messages;
    // The fields set here and below move away from their defaults, since a value that was never
    // written would otherwise pass unnoticed.
    messages.msTabsInMessageWindow = false;
    messages.msLoadHistoryMessagesCount = 40;
    messages.msUseEnterToSend = true;
    KivContactsSettings contacts{true, true, true, false, false, true, false};
    KivNotificationsSettings notifications;
    notifications.soundScheme = 2;
    // Holds the file's own separator, spaces and a number sign; the path must come back whole,
    // neither split at the second "=" nor cut at the "#".
    notifications.pathBuzz = "/sounds/buzz = loud #1.wav";
    notifications.notifyBirthdayHours = 12;
    notifications.popupStatus = false;
    KivServiceSettings service;
    service.brokerHost = "127.0.0.1";
    service.brokerPort = 40000;
    service.publicMailDomains = {"quorla.test"};
    {
        // The inner scope ends this controller before the next one loads, so nothing can be
        // carried over in its memory.
        auto controller = makeController();
        EXPECT_TRUE(controller->setCommonSettings(common));
        // Unlike the other setters this one returns a reason, and None means that the settings
        // were taken.
        EXPECT_EQ(controller->setConnectionSettings(connection), KivSettingsRefusal::None);
        EXPECT_TRUE(controller->setMessagesSettings(messages));
        EXPECT_TRUE(controller->setContactsSettings(contacts));
        EXPECT_TRUE(controller->setNotificationsSettings(notifications));
        EXPECT_TRUE(controller->setAntispamSettings({3}));
        EXPECT_TRUE(controller->setLanguageSettings({1}));
        EXPECT_TRUE(controller->setServiceSettings(service));
        EXPECT_TRUE(controller->setLastAccount("user@quorla.test"));
        EXPECT_TRUE(controller->setContactListFrame({5, 6, 300, 400}));
        EXPECT_TRUE(controller->setCurrentTab("tbiMessages"));
    }
    auto controller = makeController();
    EXPECT_EQ(controller->getCommonSettings(), common);
    EXPECT_EQ(controller->getConnectionSettings(), connection);
    EXPECT_EQ(controller->getMessagesSettings(), messages);
    EXPECT_EQ(controller->getContactsSettings(), contacts);
    EXPECT_EQ(controller->getNotificationsSettings(), notifications);
    EXPECT_EQ(controller->getAntispamSettings().type, 3);
    EXPECT_EQ(controller->getLanguageSettings().lngLanguage, 1);
    EXPECT_EQ(controller->getServiceSettings(), service);
    EXPECT_EQ(controller->lastAccount(), "user@quorla.test");
    EXPECT_EQ(controller->contactListFrame(), QRectF(5, 6, 300, 400));
    EXPECT_EQ(controller->currentTab(), "tbiMessages");
    // Reads the raw file, because the controller would show the password in clear text either way.
    // No other value set in this test contains the word.
    QFile file(root_.path(KivSettings::globalFile()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"))
        << "the proxy password is never stored in the clear";
}

// Each call below changes one option away from its default, and must store its group at once and
// announce it once.
TEST_F(SettingsControllerTest, SingleOptionsStoreTheirGroupAndAnnounceIt) {
    auto controller = makeController();
    QSignalSpy contactsChanged(controller.get(), &KivSettingsController::contactsSettingsChanged);
    QSignalSpy messagesChanged(controller.get(), &KivSettingsController::messagesSettingsChanged);
    QSignalSpy notificationsChanged(controller.get(),
                                    &KivSettingsController::notificationsSettingsChanged);
    // Turns two flags with one call, status sorting on and alphabetical sorting off, yet counts as
    // one announcement.
    controller->sortContacts(true);
    controller->sortGroups(false);
    controller->setShowNoPhoto(true);
    controller->setShowOnlineContactsOnly(true);
    controller->setTabsInMessageWindow(false);
    controller->enableMailNotifications(false);
    // One each for sortContacts, sortGroups, setShowNoPhoto and setShowOnlineContactsOnly.
    EXPECT_EQ(contactsChanged.count(), 4);
    EXPECT_EQ(messagesChanged.count(), 1);
    EXPECT_EQ(notificationsChanged.count(), 1);

    // The first controller is still alive, so what this one finds was written by the calls
    // themselves and not on destruction.
    auto reloaded = makeController();
    KivContactsSettings contacts = reloaded->getContactsSettings();
    EXPECT_TRUE(contacts.csSortByStatus);
    EXPECT_FALSE(contacts.csSortAlphabetically);
    EXPECT_FALSE(contacts.csSortByGroups);
    EXPECT_TRUE(contacts.csNoPhoto);
    EXPECT_TRUE(contacts.csOnlineContactsOnly);
    EXPECT_FALSE(reloaded->getMessagesSettings().msTabsInMessageWindow);
    EXPECT_FALSE(reloaded->getNotificationsSettings().popupLetter);
    // Back to alphabetical sorting: the two flags exclude each other, and setting one has to clear
    // the other.
    reloaded->sortContacts(false);
    EXPECT_TRUE(reloaded->getContactsSettings().csSortAlphabetically);
    EXPECT_FALSE(reloaded->getContactsSettings().csSortByStatus);
}

// Mixes good lines with broken ones. A bad line may cost its own key its value, but it must not
// stop the reading or spoil the lines after it.
TEST_F(SettingsControllerTest, DamagedGlobalFileKeepsWhatIsReadable) {
    // The length 5 is given because the zero bytes would otherwise end the string before its first
    // character. The last line has no newline and its value is a lone backslash, so the file ends
    // in the middle of an escape.
    writeGlobalFile(
        QByteArray("common/idleTime=33\n=no key here\n\x01\x7f\xfe\xff garbage without equals\n") +
        "messages/loadHistoryMessagesCount=twelve\ncontacts/noPhoto=Y\n" +
        QByteArray("\0\0=\0\n", 5) +
        "notifications/sound_scheme=0\nconnection/port=99999\nlanguage/language=\\");
    auto controller = makeController();
    EXPECT_EQ(controller->getCommonSettings().idleTime, 33);
    // "twelve" is not a number, so the default of 6 stands.
    EXPECT_EQ(controller->getMessagesSettings().msLoadHistoryMessagesCount, 6);
    // This line comes after the garbage, which shows that reading went on.
    EXPECT_TRUE(controller->getContactsSettings().csNoPhoto);
    // Zero is a valid scheme and must not turn into the default of 1, unlike a history count of
    // zero.
    EXPECT_EQ(controller->getNotificationsSettings().soundScheme, 0);
    // 99999 is above 65535, the highest port number, and gives the default of 0.
    EXPECT_EQ(controller->getConnectionSettings().connPort, 0);
    EXPECT_EQ(controller->getLanguageSettings().lngLanguage, 0);
    EXPECT_TRUE(controller->setCommonSettings(controller->getCommonSettings()))
        << "a damaged file can be rewritten";
}

// One pair of proxy credentials and the answer that the setter has to give for it.
struct RefusalCase {
    const char* name;
    const char* user;
    const char* password;
    KivSettingsRefusal refusal;
};

class ProxyCredentials : public SettingsControllerTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

// A refusal has to be complete: no signal, no change to the settings in memory and no file on
// disk. One that took effect halfway would leave the controller and the file telling different
// things.
TEST_P(ProxyCredentials, ThatBreakTheProxyAddressAreRefused) {
    auto controller = makeController();
    // Attached after the helper has waited for the saved password, so signals sent while loading
    // are not counted.
    QSignalSpy changed(controller.get(), &KivSettingsController::connectionSettingsChanged);
    KivConnectionSettings settings{KivProxySocks5, "proxy.test",    1080,
                                   true,           GetParam().user, GetParam().password};
    EXPECT_EQ(controller->setConnectionSettings(settings), GetParam().refusal);
    bool taken = GetParam().refusal == KivSettingsRefusal::None;
    EXPECT_EQ(changed.count(), taken ? 1 : 0);
    // A refused call leaves the server at its default, the empty text.
    EXPECT_EQ(controller->getConnectionSettings().connServer, taken ? "proxy.test" : "");
    // The data root starts without a global file, so its existence shows whether anything was
    // written.
    EXPECT_EQ(KivSettings::configFileExists(root_, KivSettings::globalFile()), taken);
}

// In an address of the form user:password@host the first colon ends the user name. "me:x" with
// "pass" would read as user "me" and password "x:pass", so it is refused, while the colon in
// "p4ss:word" comes later and does no harm. An "@" is refused in both parts, because it marks
// where the host begins.
INSTANTIATE_TEST_SUITE_P(
    Settings, ProxyCredentials,
    ::testing::Values(
        RefusalCase{"plain", "user", "p4ss:word", KivSettingsRefusal::None},
        RefusalCase{"at_in_password", "user", "p@ss", KivSettingsRefusal::ProxyPasswordHoldsAt},
        RefusalCase{"at_in_user", "me@home", "pass", KivSettingsRefusal::ProxyUserHoldsSeparator},
        RefusalCase{"colon_in_user", "me:x", "pass", KivSettingsRefusal::ProxyUserHoldsSeparator}),
    [](const auto& info) { return std::string(info.param.name); });

// While the saved password is still on its way, an empty one in new settings means "not known yet"
// and not "remove it". Otherwise saving another option early would wipe the password.
TEST_F(SettingsControllerTest, EmptyPasswordBeforeTheSavedOneArrivesKeepsIt) {
    {
        auto controller = makeController();
        controller->setConnectionSettings({KivProxyHttp, "proxy.test", 3128, true, "me", "saved"});
        // The password reaches the file some time after the setter returns, so the first
        // controller is kept until the entry is there.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                return KivSettings::getOnly(root_, KivSettings::globalFile(),
                                            "connection/password") != "";
            },
            5s));
    }
    // Built directly, since makeController() would wait until the password had arrived and the
    // moment under test had passed.
    KivSettingsController controller(root_, passwords_);
    // ASSERT, because the rest proves nothing once the password is already there.
    ASSERT_TRUE(controller.isProxyPasswordPending());
    controller.setConnectionSettings({KivProxyHttp, "other.test", 3128, true, "me", ""});
    ASSERT_TRUE(kivtest::waitUntil([&] { return !controller.isProxyPasswordPending(); }, 5s));
    // The late password has to join the new settings, not bring the old ones back: "saved" appears
    // beside the new server "other.test".
    EXPECT_EQ(controller.getConnectionSettings().connPassword, "saved");
    EXPECT_EQ(controller.getConnectionSettings().connServer, "other.test");
}

}  // namespace
