/*
 * Checks how a program and its arguments become the Exec line of a desktop entry, and how that
 * entry is written to and removed from an autostart directory. Text passes two layers of escaping,
 * first the quoting of each argument and then the escaping of the value in the file; the table
 * tests look at the first alone and the file test at both. Each file test works in a temporary
 * directory of its own.
 */
#include "KivAutostart.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ExecCase {
    const char* name;
    const char* program;
    std::vector<const char*> arguments;
    const char* exec;  // as read back from the entry, after value unescaping
};

void PrintTo(const ExecCase& c, std::ostream* out) {
    *out << c.name;
}

class ExecLineTest : public ::testing::TestWithParam<ExecCase> {};

QStringList toList(const std::vector<const char*>& texts) {
    QStringList list;
    for (const char* text : texts) list << QString::fromUtf8(text);
    return list;
}

}  // namespace

TEST_P(ExecLineTest, QuotesEveryArgument) {
    EXPECT_EQ(
        KivAutostart::execLine(QString::fromUtf8(GetParam().program), toList(GetParam().arguments))
            .toStdString(),
        GetParam().exec);
}

// Every argument is put in double quotes, even a plain one. Inside them a dollar sign, backtick,
// double quote or backslash gets a backslash in front, and a percent sign is doubled because a
// single one starts a field code: 100%u becomes 100%%u.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExecLineTest,
    ::testing::Values(ExecCase{"plain", "/usr/bin/kiv", {}, "\"/usr/bin/kiv\""},
                      ExecCase{
                          "spaces", "/opt/my apps/kiv", {"a b"}, "\"/opt/my apps/kiv\" \"a b\""},
                      ExecCase{"shell_characters",
                               "/k",
                               {"$HOME", "`id`", "\"q\"", "back\\slash"},
                               "\"/k\" \"\\$HOME\" \"\\`id\\`\" \"\\\"q\\\"\" \"back\\\\slash\""},
                      ExecCase{"field_code", "/k", {"100%u"}, "\"/k\" \"100%%u\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Autostart, WritesAndRemovesTheEntry) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    KivAutostart autostart(home.path());
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.disable()) << "nothing to remove is fine";

    // The path holds one backslash. Quoting makes it two and the escaping of the value four, which
    // the expected literal below spells with eight.
    ASSERT_TRUE(autostart.enable(QStringLiteral("Kiv"), QStringLiteral("/opt/k\\iv/kiv"),
                                 {QStringLiteral("--min")}));
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_EQ(autostart.entryPath(), home.filePath(QStringLiteral("autostart/kiv.desktop")));
    QFile entry(autostart.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Kiv\n")));
    // The quoting's backslash, doubled again as the entry format asks.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/k\\\\\\\\iv/kiv\" \"--min\"\n")))
        << text.toStdString();
    entry.close();

    EXPECT_TRUE(autostart.disable());
    EXPECT_FALSE(autostart.isEnabled());
}

TEST(Autostart, RefusesWhatAnEntryCannotCarry) {
    QTemporaryDir home;
    KivAutostart autostart(home.path());
    // A line break in an argument or in the name would end its line and start a second Exec key,
    // so enable() refuses both, as it does an empty program. After the three refusals no entry
    // exists.
    EXPECT_FALSE(autostart.enable(QStringLiteral("Kiv"), QStringLiteral("/k"),
                                  {QStringLiteral("line\nExec=/bin/evil")}));
    EXPECT_FALSE(autostart.enable(QStringLiteral("Kiv\nExec=/bin/evil"), QStringLiteral("/k")));
    EXPECT_FALSE(autostart.enable(QStringLiteral("Kiv"), QString()));
    EXPECT_FALSE(autostart.isEnabled());
}
