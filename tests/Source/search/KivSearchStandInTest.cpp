// The directory search against the stand-in, through the real session layer:
// a search of many pages walked to the end with the next-page button, and a
// search whose answer never comes, which must not leave the form disabled
// once the session is gone.
#include <gtest/gtest.h>

#include <QSet>

#include <string>

#include "KivSearchContactWindowController.h"
#include "KivSessionRig.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

// Ann, and `count` directory entries with the nick "many".
std::string worldWithDirectory(int count) {
    std::string world = R"({"ping_period": 30, "accounts": [
        {"login": "ann@kiv.test", "password": "ann-secret", "nickname": "Ann",
         "groups": [{"name": "Friends"}]}], "directory": [)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) world += ',';
        world += R"({"email": "user)" + std::to_string(i) +
                 R"(@kiv.test", "profile": {"Nickname": "many", "FirstName": "N)" +
                 std::to_string(i) + R"("}})";
    }
    return world + "]}";
}

class SearchStandIn : public ::testing::Test {
  protected:
    void start(int entries) {
        server_ = std::make_unique<e2e::DevServer>(worldWithDirectory(entries), "events");
        rig_ = std::make_unique<KivSessionRig>(server_->port(), "ann@kiv.test", "ann-secret");
        rig_->signIn();
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->signedIn(); }));
        KivSearchContactWindowController::Services s;
        s.connection = rig_->connection.get();
        s.center = &rig_->center;
        s.alerts = rig_.get();
        s.results.connection = rig_->connection.get();
        s.results.alerts = rig_.get();
        form_ = std::make_unique<KivSearchContactWindowController>(s);
        KivSearchInfo info;
        info.nick = "many";
        info.showPhoto = true;
        form_->setInfo(info);
    }

    // The e-mails of the rows shown now.
    QStringList shown() const {
        QStringList emails;
        auto& model = form_->searchResultsWindow()->model();
        for (int i = 0; i < model.rowCount(); ++i) emails.append(model.user(i).email());
        return emails;
    }

    bool pageDone() const {
        auto* results = form_->searchResultsWindow();
        return !form_->disabled() && results != nullptr && results->newSearchEnabled();
    }

    std::unique_ptr<e2e::DevServer> server_;
    std::unique_ptr<KivSessionRig> rig_;
    std::unique_ptr<KivSearchContactWindowController> form_;
};

TEST_F(SearchStandIn, NextPageWalksTheDirectoryToTheEnd) {
    start(120);
    form_->searchButtonPressed();
    EXPECT_TRUE(form_->disabled());
    QSet<QString> seen;
    QList<int> pages;
    for (;;) {
        ASSERT_TRUE(kivtest::waitUntil([&] { return pageDone(); }, 10s));
        const QStringList page = shown();
        pages.append(int(page.size()));
        for (const QString& email : page) seen.insert(email);
        auto* results = form_->searchResultsWindow();
        if (!results->nextPageEnabled()) break;
        results->more50ContactsButtonPressed();
        EXPECT_FALSE(results->nextPageEnabled());
        EXPECT_EQ(results->model().rowCount(), 0);
    }
    EXPECT_EQ(pages, (QList<int>{50, 50, 20}));
    EXPECT_EQ(seen.size(), 120);
    EXPECT_TRUE(rig_->alerts.isEmpty());
}

TEST_F(SearchStandIn, AnEmptyLastPageSaysNothingWasFound) {
    start(50);
    form_->searchButtonPressed();
    ASSERT_TRUE(kivtest::waitUntil([&] { return pageDone(); }, 10s));
    ASSERT_TRUE(form_->searchResultsWindow()->nextPageEnabled());
    form_->searchResultsWindow()->more50ContactsButtonPressed();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !rig_->alerts.isEmpty(); }, 10s));
    EXPECT_FALSE(form_->disabled());
}

struct LostCase {
    const char* name;
    void (*lose)(e2e::DevServer& server, KivSessionRig& rig);
};

class SearchLost : public SearchStandIn, public ::testing::WithParamInterface<LostCase> {};

TEST_P(SearchLost, FormComesBackWhenTheSessionGoes) {
    start(5);
    ASSERT_EQ(server_->control("stall ann@kiv.test 30"), "ok");
    form_->searchButtonPressed();
    ASSERT_TRUE(form_->disabled());
    kivtest::processEventsFor(300ms);
    ASSERT_TRUE(form_->disabled());
    GetParam().lose(*server_, *rig_);
    EXPECT_TRUE(kivtest::waitUntil([&] { return !form_->disabled(); }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Ways, SearchLost,
                         ::testing::Values(LostCase{"ServerDropsTheSession",
                                                    [](e2e::DevServer& server, KivSessionRig&) {
                                                        ASSERT_EQ(
                                                            server.control("drop ann@kiv.test"),
                                                            "ok");
                                                    }},
                                           LostCase{"UserSignsOut",
                                                    [](e2e::DevServer&, KivSessionRig& rig) {
                                                        rig.statusMenu->goToOffline();
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
