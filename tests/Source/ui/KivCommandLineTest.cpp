/*
 * Tests KivCommandLine::parse by its result alone, where an empty error text means that the line
 * was accepted. A table covers accepted and refused lines, and a separate test reads the values
 * out of an accepted one.
 */
#include "KivCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    bool valid;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AcceptsOrRefuses) {
    const CommandLineCase& c = GetParam();
    // The first element takes the place of the program name, so the case's own arguments start at
    // the second.
    const KivCommandLine line = KivCommandLine::parse(QStringList{"kiv"} + c.arguments);
    EXPECT_EQ(line.error.isEmpty(), c.valid) << line.error.toStdString();
}

// 70000 lies above 65535, the highest port. In BothBrokerAndServer each address has a host and a
// port, so the refusal comes from the combination.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, true}, CommandLineCase{"Updated", {"updated"}, true},
        CommandLineCase{"OtherPositional", {"restart"}, false},
        CommandLineCase{"Broker", {"--broker", "127.0.0.1:2042"}, true},
        CommandLineCase{"BrokerWithoutPort", {"--broker", "localhost"}, false},
        CommandLineCase{"PortOutOfRange", {"--server", "localhost:70000"}, false},
        CommandLineCase{"BothBrokerAndServer", {"--broker", "a:1", "--server", "b:2"}, false},
        CommandLineCase{"LoginWithoutPasswordFile", {"--login", "a@quorla.test"}, false},
        CommandLineCase{"UnknownOption", {"--frobnicate"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, ReadsValues) {
    // The brackets keep the colons of the IPv6 address apart from the one before the port:
    // "[::1]:4000" gives host "::1" and port 4000.
    const KivCommandLine line = KivCommandLine::parse(
        {"kiv", "--data-root", "/tmp/p", "--server", "[::1]:4000", "updated"});
    EXPECT_EQ(line.dataRoot, "/tmp/p");
    EXPECT_EQ(line.server.host, "::1");
    EXPECT_EQ(line.server.port, 4000);
    EXPECT_TRUE(line.updated);
}

}  // namespace
