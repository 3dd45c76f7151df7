// Paths, keys and sections of the settings tree.
#include <gtest/gtest.h>

#include <string>

#include "settings_test_util.h"

using namespace settingstest;

namespace {

TEST(SettingsTree, GetOnAnEmptyTree) {
    SettingsHandle st = newTree();
    EXPECT_STREQ(dovSettingsGet(st.get(), "a/b", "x"), "x");
    // An empty or NULL path is invalid and gives NULL even though a default was passed; the
    // default is for a well-formed path that finds nothing.
    EXPECT_EQ(dovSettingsGet(st.get(), "", "x"), nullptr);
    EXPECT_EQ(dovSettingsGet(st.get(), nullptr, "x"), nullptr);
}

TEST(SettingsTree, Paths) {
    const struct {
        const char* set;
        const char* get;
        const char* expected;
    } cases[] = {
        {"a/b", "a/b", "v"},       {"a/b", "a", "<none>"},  // a is a section, not a key
        {"/a//b", "a/b", "v"},     {"a/b", "//a/b", "v"},
        {"a/b/", "a/b", "<none>"},  // invalid: nothing set
        {"a/b", "a/b/", "<null>"},  // invalid path: NULL, not the default
        {"", "a", "<none>"},       {"/", "/", "<null>"},
        {"A/b", "a/b", "<none>"},  // names are case-sensitive
    };
    for (const auto& c : cases) {
        // Each row gets its own tree, so a value set by one row cannot answer the lookup of a
        // later one.
        SettingsHandle st = newTree();
        dovSettingsSet(st.get(), c.set, "v");
        EXPECT_EQ(valueAt(st.get(), c.get), c.expected) << c.set << " / " << c.get;
    }
}

TEST(SettingsTree, KeysAndSectionsOfOneName) {
    SettingsHandle st = newTree();
    dovSettingsSet(st.get(), "a/b", "key");
    dovSettingsSet(st.get(), "a/b/c", "deeper");
    dovSettingsSet(st.get(), "a/b", "second");
    EXPECT_EQ(valueAt(st.get(), "a/b"), "second");
    EXPECT_EQ(valueAt(st.get(), "a/b/c"), "deeper");
    // Key b and section b both sit in section a, so the root has one section. ASSERT ends the test
    // here on failure, because the next line indexes section[0].
    ASSERT_EQ(st->data.section_last, 1);
    EXPECT_EQ(st->data.section[0].val_last, 1);  // set twice: one key
    dovSettingsSet(st.get(), "a/b", nullptr);
    EXPECT_EQ(valueAt(st.get(), "a/b"), "<null>");
}

TEST(SettingsTree, ArraysGrowBySixteen) {
    SettingsHandle st = newTree();
    for (int i = 0; i < 17; ++i) {
        dovSettingsSet(st.get(), std::string("k").append(std::to_string(i)).c_str(), "v");
        // After the 16th key (i = 15) the array is full and still 16 long; the 17th (i = 16) makes
        // it 32.
        EXPECT_EQ(st->data.val_size, i < 16 ? 16 : 32) << i;
    }
    EXPECT_EQ(st->data.val_last, 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(std::string(st->data.val[i].name), std::string("k").append(std::to_string(i)));
    for (int i = 0; i < 16; ++i)
        dovSettingsSet(st.get(), (std::string("s").append(std::to_string(i)) + "/k").c_str(), "v");
    // Sixteen sections fill their array without growing it, although the key array has already
    // gone to 32.
    EXPECT_EQ(st->data.section_size, 16);
}

}  // namespace
