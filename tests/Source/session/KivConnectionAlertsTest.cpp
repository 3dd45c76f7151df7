// Connection failure alerts: their texts, and one at a time.
#include <gtest/gtest.h>

#include "KivConnectionAlerts.h"
#include "RecordingAlertPresenter.h"
#include "dov_codes.h"

namespace {

// Stands in for the text table: number 1034 gives "#1034", so the tests check which text was
// picked and not its wording.
QString text(int number) {
    return QStringLiteral("#%1").arg(number);
}

class ConnectionAlerts : public ::testing::Test {
  protected:
    RecordingAlertPresenter presenter_;
    int helpOpened_ = 0;
    // Declared last because it uses the presenter and the counter above, which must exist first
    // and outlive it.
    KivConnectionAlerts alerts_{presenter_, text, [this] { ++helpOpened_; }};
};

struct ErrorRow {
    const char* name;
    int code;
    const char* text;  // nullptr: no alert
};

class ErrorAlerts : public ConnectionAlerts, public ::testing::WithParamInterface<ErrorRow> {};

// The result is true even for codes that show nothing. False is kept for an alert refused because
// another is open, so the result alone does not tell whether an alert appeared.
TEST_P(ErrorAlerts, ShowTheTextOfTheCode) {
    const ErrorRow& row = GetParam();
    EXPECT_TRUE(alerts_.showErrorMessage(row.code));
    if (row.text == nullptr) {
        EXPECT_TRUE(presenter_.shown.empty());
        return;
    }
    ASSERT_EQ(presenter_.shown.size(), 1u);
    const KivAlert& alert = presenter_.shown[0].alert;
    EXPECT_EQ(alert.title, "#1000");
    EXPECT_EQ(alert.text, row.text);
    EXPECT_EQ(alert.buttons.value(0), "#1");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorAlerts,
    ::testing::Values(ErrorRow{"invalidConnection", DOV_INVALID_CONNECTION, "#1034"},
                      ErrorRow{"alreadyConnected", DOV_ALREADY_CONNECTED, "#1035"},
                      ErrorRow{"notConnected", DOV_NOT_CONNECTED, "#1036"},
                      ErrorRow{"unknownHost", DOV_UNKNOWN_HOST, "#1037"},
                      ErrorRow{"cannotConnect", DOV_CANNOT_CONNECT, "#1017"},
                      ErrorRow{"closedByPeer", DOV_CLOSED_BY_PEER, "#1016"},
                      ErrorRow{"ioError", DOV_IO_ERROR, nullptr},
                      ErrorRow{"loginReject", DOV_LOGIN_REJECT, "#1015"},
                      ErrorRow{"invalidPacket", DOV_INVALID_PACKET, nullptr},
                      ErrorRow{"ok", DOV_OK, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Error and critical messages share one slot. While the first alert is open, both forms of the
// critical message are refused as well; nothing is queued, so after the answer only a new call
// shows an alert.
TEST_F(ConnectionAlerts, OnlyOneAtATime) {
    ASSERT_TRUE(alerts_.showErrorMessage(DOV_CANNOT_CONNECT));
    EXPECT_TRUE(alerts_.errorMessageShown());
    EXPECT_FALSE(alerts_.showErrorMessage(DOV_UNKNOWN_HOST));
    alerts_.showCriticalMessage("disk full");
    EXPECT_FALSE(alerts_.showCriticalMessage("x", "a", "b", "c", [](int) {}));
    EXPECT_EQ(presenter_.shown.size(), 1u);

    presenter_.press(0);
    EXPECT_FALSE(alerts_.errorMessageShown());
    EXPECT_TRUE(alerts_.showErrorMessage(DOV_UNKNOWN_HOST));
    EXPECT_EQ(presenter_.shown.size(), 2u);
}

// The alert about a closed connection does not take the slot, so a failure that follows is shown
// without waiting for an answer.
TEST_F(ConnectionAlerts, ClosedConnectionDoesNotBlockTheNext) {
    ASSERT_TRUE(alerts_.showErrorMessage(DOV_CLOSED_BY_PEER));
    EXPECT_FALSE(alerts_.errorMessageShown());
    EXPECT_TRUE(alerts_.showErrorMessage(DOV_CANNOT_CONNECT));
    EXPECT_EQ(presenter_.shown.size(), 2u);
}

TEST_F(ConnectionAlerts, RejectedLoginOffersHelp) {
    ASSERT_TRUE(alerts_.showErrorMessage(DOV_LOGIN_REJECT));
    EXPECT_EQ(presenter_.shown[0].alert.buttons, QStringList({"#1", "#8"}));
    // Answering also frees the slot; without this press the second rejected login would not be
    // shown.
    presenter_.press(0);
    EXPECT_EQ(helpOpened_, 0);
    ASSERT_TRUE(alerts_.showErrorMessage(DOV_LOGIN_REJECT));
    presenter_.press(1);
    EXPECT_EQ(helpOpened_, 1);
}

// Buttons 0, 1 and 2 answer 1, 0 and -1, and closing without a choice (-1) also answers -1. Each
// round presses before the next message, since only one alert can be open.
TEST_F(ConnectionAlerts, CriticalMessageAnswersWithThePlatformNumbers) {
    std::vector<int> answers;
    auto record = [&](int a) { answers.push_back(a); };
    for (int button : {0, 1, 2, -1}) {
        ASSERT_TRUE(alerts_.showCriticalMessage("sure?", "Yes", "No", "Later", record));
        EXPECT_EQ(presenter_.shown.back().alert.style, KivAlert::Style::critical);
        presenter_.press(button);
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 0, -1, -1}));
    // Without an alternate button the other button keeps its number.
    ASSERT_TRUE(alerts_.showCriticalMessage("sure?", "Yes", "", "Later", record));
    // An empty label removes its button, so "Later" moves from index 2 to index 1. It must still
    // answer -1 and not the 0 of the missing "No": the answer follows the button's role, not its
    // position.
    EXPECT_EQ(presenter_.shown.back().alert.buttons, QStringList({"Yes", "Later"}));
    presenter_.press(1);
    EXPECT_EQ(answers.back(), -1);
}

// A message without text shows nothing, and one without labels gets the single default button.
TEST_F(ConnectionAlerts, CriticalMessageNeedsAText) {
    alerts_.showCriticalMessage(QString());
    EXPECT_TRUE(presenter_.shown.empty());
    alerts_.showCriticalMessage("broken");
    ASSERT_EQ(presenter_.shown.size(), 1u);
    EXPECT_EQ(presenter_.shown[0].alert.buttons, QStringList({"#1"}));
}

// The alert is still open when its owner dies. Button 1 would open the help, so the callback fails
// the test if the late answer still reaches it.
TEST(ConnectionAlertsLifetime, LateAnswerAfterDestructionIsHarmless) {
    RecordingAlertPresenter presenter;
    {
        KivConnectionAlerts alerts(presenter, text, [] { FAIL() << "help after destruction"; });
        alerts.showErrorMessage(DOV_LOGIN_REJECT);
    }
    presenter.press(1);
}

}  // namespace
