// Loading world files: the demo world, and clear errors for broken ones.
#include "world.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <stdexcept>

namespace {

using namespace devserver;

TEST(DevserverWorld, DemoWorldLoads) {
    // The demo file is looked up below this directory, so the variable has to be set by whoever
    // runs the test.
    const char* source = std::getenv("KIV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    World world = load_world(std::string(source) + "/resources/demo-world.json");
    // Accounts are found whatever the letter case of the address.
    const Account* demo = world.find("DEMO@quorla.test");
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->contacts.empty());
    EXPECT_FALSE(demo->offline.empty());
    ASSERT_NE(world.find("echo@quorla.test"), nullptr);
    EXPECT_EQ(world.find("echo@quorla.test")->bot, "echo");
    // Stored messages are deleted by this id, so two in one account must not share it.
    EXPECT_NE(demo->offline[0].uidl, demo->offline[1].uidl);
}

// Each broken text must be refused with a std::runtime_error whose message contains the given
// reason. Only that part is compared, so the rest of the wording may change.
TEST(DevserverWorld, BrokenWorldsAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // The rows sit just outside a limit where there is one, such as a ping period of 0 or 100001
    // contacts with 100000 allowed. The second account of the duplicate row differs only in letter
    // case.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "top level must be an object"},
        {R"({"accounts": [{"login": "nodomain"}]})", "address with a domain"},
        {R"({"accounts": [{"login": "a@b"}, {"login": "A@b"}]})", "appears twice"},
        {R"({"accounts": [{"login": "a@b", "bot": "parrot"}]})", "echo, rich or moody"},
        {R"({"accounts": [{"login": "a@b", "contacts": [{"email": "c@d", "group": 3}]}]})",
         "names no group"},
        {R"({"accounts": [{"login": "a@b", "status": "sleepy"}]})", "unknown status"},
        {R"({"accounts": [{"login": 5}]})", "must be a text"},
        {R"({"extra_contact_fields": "uz"})", "only the letters u and s"},
        {R"({"ping_period": 0})", "above 0"},
        {R"({"ping_period": -4})", "must be a number"},
        {R"({"moody_period_ms": 1})", "at least 100"},
        {R"({"accounts": [{"login": "a@b", "generate": {"groups": 0}}]})", "1 to 250"},
        {R"({"accounts": [{"login": "a@b", "generate": {"contacts": 100001}}]})", "at most 100000"},
        {R"({"accounts": [{"login": "a@b", "generate": 3}]})", "must be an object"},
    };
    for (const Case& c : cases) {
        try {
            parse_world(c.json);
            // Reached only if the text was accepted. It records the failure and goes on, so one
            // bad row does not hide the others.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.json << " -> " << e.what();
        }
    }
    EXPECT_THROW(load_world("/nonexistent/world.json"), std::runtime_error);
    try {
        // A directory exists, unlike the path above, so it needs an error of its own that says
        // what is wrong.
        load_world(std::filesystem::temp_directory_path().string());
        ADD_FAILURE() << "a directory was accepted as a world file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is a directory"), std::string::npos) << e.what();
    }
}

}  // namespace
