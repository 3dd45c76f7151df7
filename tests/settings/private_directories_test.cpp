// Directories made for settings and history files are private (0700).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "atomic_file.h"
#include "child_process.h"
#include "file_bytes.h"

namespace {

// A path that cannot be examined gives 0, which matches none of the modes expected below.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateDirectories, CreatesMissingDirectoriesOnly) {
    kivtest::TemporaryDirectory dir("kiv-dirs");
    // A mode other than 0700 is set first, so that a change to the existing directory would show.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // Two levels are missing, and the doubled slash must not count as a level of its own.
    std::string deep = dir.path() + "/user@example.org//contact@example.org";
    EXPECT_EQ(makePrivateDirectories(deep.c_str()), 0);
    EXPECT_EQ(modeOf(dir.path() + "/user@example.org"), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);
    EXPECT_EQ(modeOf(dir.path()), 0755u);  // existing ones are left alone
    // Finding everything in place already is a success.
    EXPECT_EQ(makePrivateDirectories(deep.c_str()), 0);

    // A regular file cannot serve as a parent directory.
    kivtest::writeBytes(dir.path() + "/file", "x");
    EXPECT_EQ(makePrivateDirectories((dir.path() + "/file/below").c_str()), -1);
    EXPECT_EQ(makePrivateDirectories(""), -1);
}

}  // namespace
