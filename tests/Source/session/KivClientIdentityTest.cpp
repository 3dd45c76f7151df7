// The client identification sent at login.
#include <gtest/gtest.h>

#include "KivClientIdentity.h"

namespace {

// A null version or build leaves the identity's own default in place, so the first two rows also
// pin those defaults.
struct IdentityRow {
    const char* name;
    bool sendInfo;
    const char* version;
    const char* build;
    const char* userAgent;
    const char* description;
};

class UserAgentTexts : public ::testing::TestWithParam<IdentityRow> {};

// Both texts depend on the same option: with it off they are empty, not merely shortened.
TEST_P(UserAgentTexts, FollowTheSendInfoOption) {
    const IdentityRow& row = GetParam();
    KivClientIdentity identity;
    if (row.version) identity.version = QString::fromUtf8(row.version);
    if (row.build) identity.build = QString::fromUtf8(row.build);
    EXPECT_EQ(identity.userAgent(row.sendInfo).toStdString(), row.userAgent);
    EXPECT_EQ(identity.description(row.sendInfo).toStdString(), row.description);
}

// The placeholder row guards against filling in two passes. Putting "%2" in for the version first
// and then replacing each "%2" with the build would give version "7"; the expected text keeps "%2"
// as the version and "7" only as the build.
INSTANTIATE_TEST_SUITE_P(
    Options, UserAgentTexts,
    ::testing::Values(IdentityRow{"defaults", true, nullptr, nullptr,
                                  R"(client="macvesk" version="1.0" build="091221")",
                                  "Quorla MacOS Client 1.0 (build 091221);"},
                      IdentityRow{"silent", false, nullptr, nullptr, "", ""},
                      IdentityRow{"otherBuild", true, "2.5", "100105",
                                  R"(client="macvesk" version="2.5" build="100105")",
                                  "Quorla MacOS Client 2.5 (build 100105);"},
                      // A version holding a placeholder is not filled twice.
                      IdentityRow{"placeholderInVersion", true, "%2", "7",
                                  R"(client="macvesk" version="%2" build="7")",
                                  "Quorla MacOS Client %2 (build 7);"}),
    [](const auto& info) { return std::string(info.param.name); });

// These values are used when nobody sets them, so a changed default changes what is sent at login
// and has to be changed here too.
TEST(ClientIdentity, LoginDefaults) {
    KivClientIdentity identity;
    EXPECT_EQ(identity.language, "ru");
    EXPECT_EQ(identity.features, 0x17u);
}

}  // namespace
