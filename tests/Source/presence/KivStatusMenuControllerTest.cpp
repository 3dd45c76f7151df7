// The status menu: tags, picking statuses online and offline, automatic away,
// going offline, the menus' entries and the account menus.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "KivCustomStatuses.h"
#include "KivPresenceFakes.h"
#include "KivStatusMenuController.h"

namespace {

// Exercises the status menu controller from a signed-in starting point: account ann, status 1, a
// connected fake session. Menu picks and idle changes go in through the controller, requests come
// out in the session's list, and the visible result lands in the fake view. Storing, signing in
// and contact list changes leave through hooks that record or count them. The session's connected
// flag and the status in the account data are separate, so a test that needs an offline state sets
// them itself.
const QString kAccount = QStringLiteral("ann@kiv.test");

// The controller works on the other members, so menu_ is declared last and destroyed first. root_
// needs dir_ to be built before it.
class StatusMenu : public ::testing::Test {
  protected:
    StatusMenu() {
        personal_.setEmail(kAccount);
        // Status 1 with an empty title is what the refused and failed changes are expected to
        // leave in place.
        personal_.setStatus(1, QString());
        KivStatusMenuController::Hooks hooks;
        hooks.storeAccountValue = [this](const QString& account, const QString& key,
                                         const QString& value) {
            stored_.append(account + " " + key + "=" + value);
        };
        hooks.accounts = [] { return QStringList{"ann@kiv.test", "bob@kiv.test"}; };
        hooks.signIn = [this](const KivSignInMenuItem* item) {
            // The item is copied, so the record stays valid after the caller's item is gone. A
            // null item, meaning a sign-in without a chosen entry, becomes an empty optional.
            signIns_.push_back(item ? std::optional(*item) : std::nullopt);
        };
        hooks.detachContactList = [this] { ++detached_; };
        hooks.contactsOffline = [this] { ++contactsOffline_; };
        hooks.applicationName = "Kiv";
        menu_ = std::make_unique<KivStatusMenuController>(session_, personal_, root_, alerts_,
                                                          fakeText, hooks);
        // The view is attached after construction and is not owned by the controller; it is a
        // member of the fixture.
        menu_->setView(&view_);
    }

    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path()};
    FakeSession session_;
    FakeStatusView view_;
    AnsweringAlerts alerts_;
    KivContactData personal_;
    QStringList stored_;
    std::vector<std::optional<KivSignInMenuItem>> signIns_;
    int detached_ = 0;
    int contactsOffline_ = 0;
    std::unique_ptr<KivStatusMenuController> menu_;
};

TEST(StatusForTag, FixedTagsAndStatusNumbers) {
    // The fixed entries have tags of their own, which must be translated: 1014 gives status 5. The
    // marker 1021 stands for no status, and a custom status uses its number as its tag, so 31
    // stays 31.
    const std::pair<int, std::optional<int>> cases[] = {
        {1010, 1}, {1011, 6}, {1012, 2}, {1013, 7}, {1014, 5}, {1015, 9}, {1021, std::nullopt},
        {31, 31},  {13, 13}};
    for (const auto& [tag, status] : cases)
        EXPECT_EQ(KivStatusMenuController::statusForTag(tag), status) << tag;
}

TEST_F(StatusMenu, OfflineEntrySignsOutWithoutSendingAStatus) {
    menu_->changeStatusMenuItemPressed({1015, "Offline", {}, true});
    EXPECT_TRUE(session_.sent.empty());
    EXPECT_EQ(session_.disconnects, 1);
    EXPECT_EQ(personal_.status(), 9);
    // The window uses the image name with "_a" added, while the tray uses the plain name.
    EXPECT_EQ(view_.statusImage, "status_offline_a");
    EXPECT_EQ(view_.trayImage, "status_offline");
    EXPECT_EQ(detached_, 1);
    EXPECT_EQ(contactsOffline_, 1);
    EXPECT_FALSE(view_.sessionMenus);
    // The button must stay usable when offline, since picking a status is one way to sign in
    // again.
    EXPECT_TRUE(view_.buttonEnabled);
    EXPECT_EQ(view_.windowTitle, "Kiv");
    EXPECT_EQ(view_.closedWindows, 1);
    EXPECT_TRUE(stored_.isEmpty());  // offline is never stored
}

TEST_F(StatusMenu, StatusPickedWhileOfflineSignsInWithIt) {
    // Only the session's flag changes; the account data still says status 1. The connection
    // therefore decides between sending a status and starting a sign-in.
    session_.connected_ = false;
    menu_->changeStatusMenuItemPressed({1012, "Away", {}, true});
    EXPECT_TRUE(session_.sent.empty());
    ASSERT_EQ(signIns_.size(), 1u);
    // Guards the dereferences below, because a sign-in without an entry is recorded as an empty
    // optional.
    ASSERT_TRUE(signIns_[0]);
    EXPECT_EQ(signIns_[0]->kind, KivSignInMenuItem::Kind::status);
    EXPECT_EQ(signIns_[0]->status, 2);
    EXPECT_EQ(signIns_[0]->title, "Away");
}

TEST_F(StatusMenu, StatusPickedOnlineIsSentShownAndStored) {
    menu_->changeStatusMenuItemPressed({1014, "title 5", {}, true});
    EXPECT_EQ(session_.sent, (std::vector<SentStatus>{{5, "title 5", {}}}));
    EXPECT_EQ(personal_.status(), 5);
    EXPECT_EQ(view_.statusImage, "status_dnd_a");
    // A fixed status is shown and stored with the language text, not with the title of the menu
    // entry that was sent.
    EXPECT_EQ(view_.statusTitle, "#354");
    EXPECT_EQ(view_.trayToolTip, "Status: #354");
    EXPECT_EQ(stored_,
              (QStringList{"ann@kiv.test lastStatus=5", "ann@kiv.test lastStatusTitle=#354"}));
}

TEST_F(StatusMenu, CustomStatusShowsItsOwnTitle) {
    menu_->changeStatusMenuItemPressed({30, "Пью кофе", "pu_kofe", true});
    EXPECT_EQ(session_.sent, (std::vector<SentStatus>{{30, "Пью кофе", {}}}));
    // A custom status has no language text, so the title from the entry is both sent and shown.
    EXPECT_EQ(view_.statusTitle, "Пью кофе");
    EXPECT_EQ(view_.statusImage, "pu_kofe_a");
}

TEST_F(StatusMenu, RefusedChangeLeavesTheShownStatus) {
    session_.result = -3;
    menu_->changeStatusMenuItemPressed({1012, "Away", {}, true});
    EXPECT_EQ(personal_.status(), 1);
    // The view has had no status title since it was built, so an empty one proves that the refused
    // status was not shown even briefly.
    EXPECT_TRUE(view_.statusTitle.isEmpty());
    EXPECT_TRUE(stored_.isEmpty());
}

TEST_F(StatusMenu, IdleWhileInvisibleChangesNothing) {
    // Status 7 is invisible. Idling must not replace it with away, and autoaway must stay off so
    // that the end of idling has nothing to restore.
    personal_.setStatus(7, QString());
    menu_->goToAway(true);
    EXPECT_TRUE(session_.sent.empty());
    EXPECT_FALSE(menu_->autoaway());
}

TEST_F(StatusMenu, IdleWhileOfflineOrSigningInStartsNoSignIn) {
    personal_.setStatus(8, QString());
    session_.connected_ = false;
    menu_->goToAway(true);
    EXPECT_TRUE(session_.sent.empty());
}

TEST_F(StatusMenu, IdleGoesAwayAndBackWithTheOldTitle) {
    // The title is set so that the return can be checked for it. Going away overwrites the status
    // in the account data, so the controller has to remember both status and title beforehand.
    personal_.setStatus(1, "Тут");
    menu_->goToAway(true);
    EXPECT_TRUE(menu_->autoaway());
    EXPECT_EQ(personal_.status(), 2);
    menu_->goToAway(true);  // already away: nothing more is sent
    menu_->goToAway(false);
    EXPECT_FALSE(menu_->autoaway());
    // Three calls lead to two requests: away with the session's own title for status 2, then the
    // remembered status 1 with "Тут".
    EXPECT_EQ(session_.sent, (std::vector<SentStatus>{{2, "title 2", {}}, {1, "Тут", {}}}));
    EXPECT_EQ(personal_.status(), 1);
    EXPECT_EQ(personal_.storedStatusTitle(), "Тут");
    EXPECT_TRUE(stored_.isEmpty());  // automatic away is never stored
}

TEST_F(StatusMenu, FailedAutomaticAwayStaysAsItWas) {
    session_.result = -1;
    menu_->goToAway(true);
    // The flag follows the server's answer, not the attempt. If it were set after a refusal, the
    // end of idling would try to restore a status that was never left.
    EXPECT_FALSE(menu_->autoaway());
    EXPECT_EQ(personal_.status(), 1);
}

TEST_F(StatusMenu, SignInClearsAutomaticAway) {
    menu_->goToAway(true);
    // The null item reaches the hook as null and is recorded as an empty optional. The flag is
    // cleared so that an away state from before does not carry over into the new sign-in.
    menu_->loginWithAccountMenuItemPressed(nullptr);
    EXPECT_FALSE(menu_->autoaway());
    ASSERT_EQ(signIns_.size(), 1u);
    EXPECT_FALSE(signIns_[0]);
}

TEST_F(StatusMenu, MenuShowsActiveCustomStatusesBetweenTheMarkers) {
    KivCustomStatusList list = KivCustomStatuses::defaults();
    list[1].active = false;
    list[3].active = false;
    // The list is written through a separate object, so the menu can only learn of it from the
    // account's stored data.
    ASSERT_TRUE(KivCustomStatuses(root_, kAccount).saveStatuses(list));
    menu_->fillStatusMenu();
    QList<int> tags;
    for (const KivStatusMenuItem& item : view_.menu) tags << item.tag;
    // Five fixed statuses come first, then the active custom ones between two 1021 markers, then
    // offline. Entries 1 and 3 of the defaults were switched off and must be absent; index 6 below
    // is the first custom status.
    EXPECT_EQ(tags, (QList<int>{1010, 1011, 1012, 1014, 1013, 1021, 31, 30, 36, 1021, 1015}));
    EXPECT_EQ(view_.menu[6].title, QStringLiteral("Работаю"));
    EXPECT_EQ(view_.menu[6].image, "rabotau");
    menu_->fillStatusTrayMenu();
    EXPECT_EQ(view_.trayMenu, view_.menu);
}

TEST_F(StatusMenu, StatusTextIsSentWithTheCurrentStatus) {
    menu_->onEndStatusEditing("на связи");
    // The title is sent empty, and the current status 1 goes along because a description cannot be
    // sent without a status.
    EXPECT_EQ(session_.sent, (std::vector<SentStatus>{{1, {}, "на связи"}}));
    EXPECT_EQ(personal_.statusDescription(), "на связи");
    EXPECT_FALSE(view_.descriptionPlaceholder);
    menu_->changeStatusDescription({}, false);
    // An empty description is replaced by a prompt text, and the flag tells the view that this is
    // not the user's own words.
    EXPECT_EQ(view_.description, "#277");
    EXPECT_TRUE(view_.descriptionPlaceholder);
}

TEST_F(StatusMenu, AccountMenusListEveryAccountWithItsStatuses) {
    menu_->fillAccounts();
    ASSERT_EQ(view_.accountMenus.size(), 2);
    EXPECT_TRUE(view_.accountMenus[0].signedIn);
    EXPECT_FALSE(view_.accountMenus[1].signedIn);
    QList<int> tags;
    for (const KivStatusMenuItem& item : view_.accountMenus[1].statuses) tags << item.tag;
    // These entries carry plain status numbers instead of the 1010 series, and leave out offline,
    // the markers and the custom statuses.
    EXPECT_EQ(tags, (QList<int>{1, 6, 2, 7, 5}));
    EXPECT_EQ(view_.accountMenus[1].statuses[0].title, "#271");
    EXPECT_EQ(view_.accountMenus[1].statuses[4].title, "#275");

    // Entry 2 has tag 2, so status 2 is expected. The account is passed separately because the
    // entry alone does not say whose menu it came from.
    menu_->loginWithAccountMenuItemPressed(&view_.accountMenus[1].statuses[2], "bob@kiv.test");
    ASSERT_EQ(signIns_.size(), 1u);
    EXPECT_EQ(signIns_[0]->kind, KivSignInMenuItem::Kind::accountStatus);
    EXPECT_EQ(signIns_[0]->account, "bob@kiv.test");
    EXPECT_EQ(signIns_[0]->status, 2);
}

TEST_F(StatusMenu, CompletedSignInShowsAndStoresTheStatus) {
    // Going offline first turns the session menus off, so finding them on later shows that the
    // completed sign-in did it; the view starts with them on.
    menu_->goToOffline();
    // With the account data cleared, the address checked below can come only from loginCompleted.
    personal_.reset();
    menu_->loginCompleted("bob@kiv.test", 6);
    EXPECT_EQ(personal_.email(), "bob@kiv.test");
    EXPECT_EQ(view_.statusImage, "status_ffc_a");
    EXPECT_TRUE(view_.sessionMenus);
    EXPECT_TRUE(stored_.contains("bob@kiv.test lastStatus=6"));
}

TEST_F(StatusMenu, RemovingTheSignedInAccountSignsOut) {
    alerts_.button = 1;  // declined
    menu_->removeAccountMenuItemPressed(kAccount);
    EXPECT_EQ(session_.disconnects, 0);
    alerts_.button = 0;
    // The removal is confirmed this time, but bob is not signed in, so ann's session must stay
    // connected.
    menu_->removeAccountMenuItemPressed("bob@kiv.test");
    EXPECT_EQ(session_.disconnects, 0);
    menu_->removeAccountMenuItemPressed(kAccount);
    EXPECT_EQ(session_.disconnects, 1);
    EXPECT_EQ(personal_.status(), 9);
    // The question is asked in all three cases, including the declined one. Button 0, the first in
    // the list, confirms.
    ASSERT_EQ(alerts_.shown.size(), 3u);
    EXPECT_EQ(alerts_.shown[2].text, "#1033 \"ann@kiv.test\"?");
    EXPECT_EQ(alerts_.shown[2].buttons, (QStringList{"#1", "#2"}));
}

}  // namespace
