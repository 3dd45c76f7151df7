/*
 * Checks how paths below a data directory are built and how free text is turned into a file name.
 * A path is put together from components, and one bad component makes the whole result an empty
 * string, which is how refusal is reported. Escaping takes the other way: it accepts any of the
 * tried names and rewrites it into a component that passes the same check.
 */
#include "KivDataRoot.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* name;
    QStringList components;
    bool accepted;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class DataRootPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DataRootPath, RefusesUnsafeComponents) {
    const KivDataRoot root(QStringLiteral("/data/Vtq"));
    const QString full = root.path(GetParam().components);
    if (GetParam().accepted)
        EXPECT_EQ(full, QStringLiteral("/data/Vtq/") + GetParam().components.join('/'));
    else
        EXPECT_TRUE(full.isEmpty()) << full.toStdString();
}

// The component with a NUL is joined from pieces, because a plain string literal would end at that
// character.
INSTANTIATE_TEST_SUITE_P(
    Components, DataRootPath,
    ::testing::Values(PathCase{"plain_file", {"settings.txt"}, true},
                      PathCase{"account_dir", {"user@quorla.test", "history"}, true},
                      PathCase{"no_components", {}, false}, PathCase{"empty", {"a", ""}, false},
                      PathCase{"dot", {"."}, false}, PathCase{"dot_dot", {"a", ".."}, false},
                      PathCase{"slash_inside", {"a/b"}, false},
                      PathCase{"nul_inside", {QString("a") + QChar(0) + "b"}, false},
                      PathCase{"leading_slash", {"/etc"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataRootResolve, SplitsRelativePaths) {
    const KivDataRoot root(QStringLiteral("/r"));
    EXPECT_EQ(root.resolve("a/b.txt"), QStringLiteral("/r/a/b.txt"));
    // The path is refused for its dot-dot components and not shortened to what they would lead to.
    // A doubled slash is refused too, since it leaves an empty component between its halves.
    EXPECT_TRUE(root.resolve("a/../../etc/passwd").isEmpty());
    EXPECT_TRUE(root.resolve("/abs").isEmpty());
    EXPECT_TRUE(root.resolve("a//b").isEmpty());
}

struct EscapeCase {
    const char* name;
    QString input;
    QString escaped;
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.name;
}

class EscapeName : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeName, KeepsValidNamesAndNeverLeavesTheRoot) {
    const QString escaped = KivDataRoot::escapeName(GetParam().input);
    EXPECT_EQ(escaped, GetParam().escaped);
    EXPECT_TRUE(KivDataRoot::isSafeComponent(escaped));
}

// Only the first dot of a name made of dots needs escaping: ".." becomes "%2E.", which no longer
// means the parent directory. In "../x" the slash becomes %2F as well, so one component remains.
// The percent sign is itself escaped, so "a%b" cannot be taken for an escape sequence. Other
// characters are written as their UTF-8 bytes, and an empty name becomes "%00".
INSTANTIATE_TEST_SUITE_P(
    Names, EscapeName,
    ::testing::Values(EscapeCase{"address", "user.name+tag@quorla.test",
                                 "user.name+tag@quorla.test"},
                      EscapeCase{"phone", "+79161234567", "+79161234567"},
                      EscapeCase{"dot_dot", "..", "%2E."}, EscapeCase{"dot", ".", "%2E"},
                      EscapeCase{"traversal", "../x", "%2E.%2Fx"},
                      EscapeCase{"percent", "a%b", "a%25b"}, EscapeCase{"empty", "", "%00"},
                      EscapeCase{"nul", QString("a") + QChar(0), "a%00"},
                      EscapeCase{"cyrillic", QString::fromUtf8("\xd0\xb8@x"), "%D0%B8@x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
