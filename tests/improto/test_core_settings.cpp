// The core's text settings: what fits is kept, what does not is refused and
// leaves the setting as it was, and an empty broker host means the default.
#include <gtest/gtest.h>

#include <string>

#include "core_settings.h"
#include "dov_codes.h"

namespace {

struct TextSetting {
    const char* name;
    int (*set)(const char*);
    int (*get)(char*, int);
    int max;
    std::string unset;  // what the getter gives after NULL or ""
};

class TextSettingTest : public ::testing::TestWithParam<TextSetting> {
  protected:
    void TearDown() override { GetParam().set(nullptr); }
    std::string current() {
        char buf[512];
        const int len = GetParam().get(buf, sizeof buf);
        EXPECT_EQ(static_cast<size_t>(len), std::string(buf).size());
        return buf;
    }
};

TEST_P(TextSettingTest, KeepsWhatFitsAndRefusesTheRest) {
    const TextSetting& s = GetParam();
    const std::string longest(static_cast<size_t>(s.max), 'h');
    ASSERT_EQ(s.set(longest.c_str()), DOV_OK);
    EXPECT_EQ(current(), longest);
    EXPECT_EQ(s.set((longest + "h").c_str()), DOV_WRONG_PARAMETER);
    EXPECT_EQ(current(), longest);

    ASSERT_EQ(s.set("host.example.org"), DOV_OK);
    char small[5];
    EXPECT_EQ(s.get(small, sizeof small), 4);
    EXPECT_STREQ(small, "host");

    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        ASSERT_EQ(s.set(empty), DOV_OK);
        EXPECT_EQ(current(), s.unset);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Core, TextSettingTest,
    ::testing::Values(TextSetting{"sms_gateway", dovSetSmsGateway, dovSmsGateway,
                                  DOV_SMS_GATEWAY_MAX, ""},
                      TextSetting{"broker_host", dovSetBrokerHost, dovBrokerHost,
                                  DOV_BROKER_HOST_MAX, "broker.example.org"}),
    [](const ::testing::TestParamInfo<TextSetting>& info) { return std::string(info.param.name); });

}  // namespace
