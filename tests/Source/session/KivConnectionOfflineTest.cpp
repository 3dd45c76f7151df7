// What the facade refuses before the network is involved, and what its
// operations return without a session.
#include <gtest/gtest.h>

#include <functional>

#include "FacadeFixture.h"
#include "KivConnectionSignIn.h"
#include "KivTestWait.h"

namespace {

using Operation = std::function<int(KivConnection&)>;

// One operation that needs a session. The name becomes the test's suffix, so it has to be unique
// in the table and made of characters gtest accepts in a test name.
struct OperationRow {
    const char* name;
    Operation run;
};

// Each row runs against two facades, so its lambda may use nothing but the facade it is given. The
// arguments are well formed, which leaves the missing session as the reason for the refusal.
const OperationRow kOperations[] = {
    {"sendMessage",
     [](KivConnection& c) {
         return c.sendMessage("hi", "bob@kiv.test", "{\\rtf1}", {}, false, nullptr, 1);
     }},
    {"sendAuthMessage", [](KivConnection& c) { return c.sendAuthMessage("hi", "bob@kiv.test"); }},
    {"reportSpam",
     [](KivConnection& c) { return c.reportSpam("x", "bob@kiv.test", "{\\rtf1}", {}, nullptr); }},
    {"sendSMS", [](KivConnection& c) { return c.sendSMS("hi", "+70000000000", nullptr); }},
    {"writeNotify", [](KivConnection& c) { return c.writeNotify("bob@kiv.test"); }},
    {"wakeup", [](KivConnection& c) { return c.wakeup("bob@kiv.test"); }},
    {"searchContact", [](KivConnection& c) { return c.searchContact(TDovSearch{}, nullptr); }},
    {"addGroup", [](KivConnection& c) { return c.addGroup("Work", 1, nullptr); }},
    {"modifyGroup", [](KivConnection& c) { return c.modifyGroup(3, 8, "Work", 1, nullptr); }},
    {"addContact",
     [](KivConnection& c) {
         return c.addContact("bob@kiv.test", 0, 0, "Bob", "hi", "Ann", nullptr);
     }},
    {"addPhoneContact",
     [](KivConnection& c) { return c.addPhoneContact({"+70000000000"}, "Pat", nullptr); }},
    {"moveToGroup",
     [](KivConnection& c) { return c.moveToGroup(20, 1, "bob@kiv.test", "Bob", {}, nullptr); }},
    {"renameContact",
     [](KivConnection& c) { return c.renameContact(20, 1, "bob@kiv.test", "Rob", {}, nullptr); }},
    {"modifyContact",
     [](KivConnection& c) {
         return c.modifyContact(20, 1, 0, "bob@kiv.test", "Bob", "", 11, 4, nullptr);
     }},
};

// FacadeFixture already brings gtest's Test base, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test.
class OperationsWithoutSession : public FacadeFixture,
                                 public ::testing::WithParamInterface<OperationRow> {};

TEST_P(OperationsWithoutSession, AreRefusedWithoutReachingTheCore) {
    // No server configured: the core connection is made at the first sign-in.
    KivConnection& noCore = makeFacade(0);
    EXPECT_EQ(GetParam().run(noCore), DOV_INVALID_CONNECTION);
    // A core connection that is not signed in.
    KivConnection& idle = makeFacade(1);
    EXPECT_EQ(GetParam().run(idle), DOV_NOT_CONNECTED);
    // A refused operation must leave no entry behind, since no answer would ever arrive to resolve
    // it.
    EXPECT_EQ(idle.requests().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(All, OperationsWithoutSession, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// The login and password are UTF-8 bytes, turned into QString by the test. The result is what
// connect returns directly, not what a callback receives.
struct RefusalRow {
    const char* name;
    const char* login;
    const char* password;
    int result;
};

class SignInRefusals : public FacadeFixture, public ::testing::WithParamInterface<RefusalRow> {};

// Here the return value is the whole answer: the callback is not called, the facade is not left
// connecting and the checker does not start. A caller that waits for its callback after a refusal
// would wait forever.
TEST_P(SignInRefusals, NeverStartTheWorker) {
    KivConnection& facade = makeFacade(1);
    const RefusalRow& row = GetParam();
    bool called = false;
    EXPECT_EQ(facade.connect(QString::fromUtf8(row.login), QString::fromUtf8(row.password), 1, {},
                             {}, [&](int) { called = true; }),
              row.result);
    EXPECT_FALSE(facade.connecting());
    // A callback queued for later would run in this time, so the check below covers more than the
    // call itself.
    kivtest::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(called);
    EXPECT_FALSE(facade.checker().running());
}

// Empty input gives DOV_WRONG_PARAMETER, while text that cannot be encoded gives DOV_LOGIN_REJECT.
// In the escaped strings the character after each last escape must not be a hex digit, or the
// compiler would read it as part of the escape; "@" and "s" both end it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SignInRefusals,
    ::testing::Values(
        RefusalRow{"noLogin", "", "pw", DOV_WRONG_PARAMETER},
        RefusalRow{"noPassword", "ann@kiv.test", "", DOV_WRONG_PARAMETER},
        // CP1251 has no CJK letters; the login is not sent with "?" instead.
        RefusalRow{"loginOutsideCodePage", "\xe5\xbc\xa0@kiv.test", "pw", DOV_LOGIN_REJECT},
        RefusalRow{"passwordOutsideAscii", "ann@kiv.test", "p\xc3\xa4ss", DOV_LOGIN_REJECT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacadeFixture, ProxyPasswordWithAtIsRefusedWithAnAlert) {
    proxy_ = {3, "127.0.0.1", 3128, true, "ann", "p@ss"};
    KivConnection& facade = makeFacade(1);
    EXPECT_EQ(facade.connect("ann@kiv.test", "ann-secret", 1), DOV_WRONG_PARAMETER);
    // Stops the test when no alert was shown, because the next line reads the first one.
    ASSERT_EQ(presenter_.shown.size(), 1u);
    EXPECT_EQ(presenter_.shown[0].alert.text, "#1090");
}

TEST_F(FacadeFixture, StatusChangeWhileOfflineAsksForASignIn) {
    KivConnection& facade = makeFacade(1);
    std::vector<int> asked;
    QObject::connect(&facade, &KivConnection::connectWithStatusRequested,
                     [&](int status, const QString& title, const QString&) {
                         asked.push_back(status);
                         EXPECT_EQ(title, "Busy");
                     });
    // DOV_OK means that the request was passed on, not that the status changed. The list is
    // checked with no event processing in between, so the signal has to be emitted inside the
    // call.
    EXPECT_EQ(facade.changeStatus(5, "Busy"), DOV_OK);
    EXPECT_EQ(asked, std::vector<int>{5});
}

TEST_F(FacadeFixture, PagesOpenUnchangedWhileOffline) {
    KivConnection& facade = makeFacade(1);
    // The query with its "&" has to survive as it is: without a session there is no ticket, so the
    // page is not wrapped in a sign-in address.
    facade.openUrlInBrowser("http://mail.example.org/box?a=1&b=2");
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls()[0].toString(), "http://mail.example.org/box?a=1&b=2");
    // Without a core connection nothing opens.
    KivConnection& noCore = makeFacade(0);
    noCore.openUrlInBrowser("http://mail.example.org/");
    // The list still holds the page opened by the first facade, so a count of 1 means that the
    // second opened nothing.
    EXPECT_EQ(openedUrls().size(), 1u);
}

TEST_F(FacadeFixture, StatusTitlesComeFromTheLanguage) {
    KivConnection& facade = makeFacade(0);
    EXPECT_EQ(facade.statusTitle(2), "#352");
    // The title is null and not merely empty, which lets a caller tell a status without a title
    // from one whose title is blank.
    EXPECT_TRUE(facade.statusTitle(13).isNull());
}

TEST_F(FacadeFixture, UserAgentFollowsTheOption) {
    KivConnection& facade = makeFacade(0);
    EXPECT_EQ(facade.userAgent(), R"(client="macvesk" version="1.0" build="091221")");
    // Changed after the facade was made, so the option has to be read at each call.
    common_.notifyAboutClient = false;
    EXPECT_TRUE(facade.userAgent().isEmpty());
    EXPECT_TRUE(facade.clientDescription().isEmpty());
}

// The facade reports this refusal only as a return value. The controller turns it into a callback,
// so its callers have one place to handle every outcome shown here.
TEST_F(FacadeFixture, SignInRefusalStillAnswersTheSignInController) {
    KivConnectionSignIn signIn(makeFacade(1));
    std::optional<int> result;
    signIn.connect("ann@kiv.test", "", 1, {}, [&](int r) { result = r; });
    // The result must still be missing here: a callback run inside connect would reach a caller
    // that has not finished its own setup. It comes once waitUntil runs the event loop.
    EXPECT_FALSE(result.has_value());  // never from inside the call
    ASSERT_TRUE(kivtest::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, DOV_WRONG_PARAMETER);
}

struct ColourRow {
    const char* name;
    QColor colour;
    quint32 number;
};

class ColourNumbers : public ::testing::TestWithParam<ColourRow> {};

// The number is red + green * 256 + blue * 65536. For the mixed colour that is 0x12 + 0x3400 +
// 0x560000 = 0x563412.
TEST_P(ColourNumbers, PutRedInTheLowByte) {
    EXPECT_EQ(KivConnection::colourNumber(GetParam().colour), GetParam().number);
}

// An invalid QColor has zero components, so the plain sum would give black; the "none" row
// requires white. The HSV row checks that the colour is converted to RGB before its parts are
// read.
INSTANTIATE_TEST_SUITE_P(Colours, ColourNumbers,
                         ::testing::Values(ColourRow{"red", QColor(255, 0, 0), 0x0000FFu},
                                           ColourRow{"blue", QColor(0, 0, 255), 0xFF0000u},
                                           ColourRow{"mixed", QColor(0x12, 0x34, 0x56), 0x563412u},
                                           ColourRow{"white", QColor(Qt::white), 0xFFFFFFu},
                                           ColourRow{"black", QColor(Qt::black), 0x000000u},
                                           ColourRow{"fromHsv", QColor::fromHsv(120, 255, 255),
                                                     0x00FF00u},
                                           ColourRow{"none", QColor(), 0xFFFFFFu}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
