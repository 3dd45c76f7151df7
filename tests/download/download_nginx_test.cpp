// Header requests and downloads against a real nginx on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "child_process.h"
#include "download.h"
#include "download_files.h"
#include "forked_child.h"
#include "nginx_fixture.h"
#include "transfer.h"

namespace {

TEST_F(NginxDownloadTest, ContentInfoOfPicture) {
    TContentInfo info{};
    ASSERT_EQ(DovDlGetContentInfo(url("/picture.png").c_str(), &info, nullptr, PROXY_TYPE_NONE),
              DL_OK);
    EXPECT_EQ(info.statusCode, 200u);
    EXPECT_EQ(info.mimeType, mtImagePng);
    EXPECT_EQ(info.lastModified, kPictureDate);
    EXPECT_EQ(info.size, kPicture.size());
}

// nginx's error page has a type and a length, but only a 200 fills them in.
TEST_F(NginxDownloadTest, ContentInfoOfMissingResource) {
    // Starts with values that differ from all those expected, so the checks prove that each field
    // was overwritten: 999 becomes 404 and the GIF type becomes unknown. The call still returns
    // DL_OK, because that reports the exchange and not the HTTP status.
    TContentInfo info{999, mtImageGif, 1, 1};
    ASSERT_EQ(DovDlGetContentInfo(url("/none.png").c_str(), &info, nullptr, PROXY_TYPE_NONE),
              DL_OK);
    EXPECT_EQ(info.statusCode, 404u);
    EXPECT_EQ(info.mimeType, mtUnknown);
    EXPECT_EQ(info.lastModified, 0);
    EXPECT_EQ(info.size, 0u);
}

TEST_F(NginxDownloadTest, DownloadReplacesFileWithBody) {
    // An existing file makes this a replacement, not merely the creation of a new file.
    kivtest::writeBytes(target_, kOldContents);
    ASSERT_EQ(DovDlDownload(url("/picture.png").c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                            DL_PICTURE_SIZE_LIMIT),
              DL_OK);
    EXPECT_EQ(kivtest::fileBytes(target_), kPicture);
    // The target must be the only name left, so a temporary file from the download would fail the
    // test.
    EXPECT_EQ(namesIn(dir_.path()), std::set<std::string>{"avatar"});
}

TEST_F(NginxDownloadTest, DownloadOfMissingResourceSavesErrorPage) {
    // A 404 is no failure for the download either: its body is saved and DL_OK returned. A caller
    // who wants only real pictures has to look at the status from the header request.
    ASSERT_EQ(DovDlDownload(url("/none.png").c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                            DL_PICTURE_SIZE_LIMIT),
              DL_OK);
    EXPECT_NE(kivtest::fileBytes(target_).find("404 Not Found"), std::string::npos);
}

struct SizeCase {
    const char* path;
    // The download's own DL_ result, not an HTTP status.
    int status;
};

// Lets gtest name the path in its messages instead of dumping the bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.path;
}

class DownloadSizeLimitTest : public NginxDownloadTest,
                              public testing::WithParamInterface<SizeCase> {};

// With and without a Content-Length: a body at the limit is kept, one byte
// more is abandoned and the cached file stays as it was.
TEST_P(DownloadSizeLimitTest, AbandonsBodyAboveLimit) {
    kivtest::writeBytes(target_, kOldContents);
    EXPECT_EQ(DovDlDownload(url(GetParam().path).c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                            DL_PICTURE_SIZE_LIMIT),
              GetParam().status);
    const std::string contents = kivtest::fileBytes(target_);
    if (GetParam().status == DL_OK) {
        // The exact size shows that the limit itself is still allowed and that nothing was cut
        // off.
        EXPECT_EQ(contents.size(), DL_PICTURE_SIZE_LIMIT);
    } else {
        EXPECT_EQ(contents, kOldContents);
    }
    EXPECT_EQ(namesIn(dir_.path()), std::set<std::string>{"avatar"});
}

INSTANTIATE_TEST_SUITE_P(Bodies, DownloadSizeLimitTest,
                         testing::Values(SizeCase{"/fits.bin", DL_OK},
                                         SizeCase{"/large.bin", DL_TOO_LARGE},
                                         SizeCase{"/stream/fits.bin", DL_OK},
                                         SizeCase{"/stream/large.bin", DL_TOO_LARGE}),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores:
                             // "/stream/fits.bin" becomes "_stream_fits_bin", and the leading
                             // underscore is dropped. The cast is needed because isalnum is
                             // undefined for negative characters.
                             std::string name = info.param.path;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name.substr(1);
                         });

TEST_F(NginxDownloadTest, SlowBodyHitsTimeLimit) {
    kivtest::writeBytes(target_, kOldContents);
    // A steady clock is not moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    // Calls dlDownload directly because it takes the time limits as an argument. With both set to
    // 2, the bound of ten seconds below leaves room for a busy machine.
    EXPECT_EQ(dlDownload(url("/slow/body.bin").c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                         DL_PICTURE_SIZE_LIMIT, DlTimeLimits{2, 2}),
              DL_DOWNLOAD_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(kivtest::fileBytes(target_), kOldContents);
    EXPECT_EQ(namesIn(dir_.path()), std::set<std::string>{"avatar"});
}

TEST_F(NginxDownloadTest, RefusedConnectionLeavesInfoAndFile) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(kivtest::pickFreePort()) + "/";
    // The odd values show any write to the struct. Without an answer from a server all four fields
    // must stay as they were, unlike after a 404, which resets them.
    TContentInfo info{7, mtImageGif, 8, 9};
    EXPECT_EQ(DovDlGetContentInfo(closed.c_str(), &info, nullptr, PROXY_TYPE_NONE),
              DL_DOWNLOAD_ERROR);
    EXPECT_EQ(info.statusCode, 7u);
    EXPECT_EQ(info.mimeType, mtImageGif);
    EXPECT_EQ(info.lastModified, 8);
    EXPECT_EQ(info.size, 9u);
    kivtest::writeBytes(target_, kOldContents);
    EXPECT_EQ(DovDlDownload(closed.c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                            DL_PICTURE_SIZE_LIMIT),
              DL_DOWNLOAD_ERROR);
    EXPECT_EQ(kivtest::fileBytes(target_), kOldContents);
}

TEST_F(NginxDownloadTest, MissingArgumentsAndTargetDirectory) {
    TContentInfo info{};
    // Each call leaves out one required argument and gives valid ones otherwise, so the result can
    // only come from the missing one. The null proxy is allowed.
    EXPECT_EQ(DovDlGetContentInfo(nullptr, &info, nullptr, PROXY_TYPE_NONE), DL_WRONG_DATA);
    EXPECT_EQ(DovDlGetContentInfo(url("/picture.png").c_str(), nullptr, nullptr, PROXY_TYPE_NONE),
              DL_WRONG_DATA);
    EXPECT_EQ(DovDlDownload(nullptr, target_.c_str(), nullptr, PROXY_TYPE_NONE, 10), DL_WRONG_DATA);
    EXPECT_EQ(DovDlDownload(url("/picture.png").c_str(), nullptr, nullptr, PROXY_TYPE_NONE, 10),
              DL_WRONG_DATA);
    // The parent directory does not exist and is not created for the caller. This counts as a
    // fault of the file, not of the arguments.
    const std::string nowhere = dir_.path() + "/missing/avatar";
    EXPECT_EQ(DovDlDownload(url("/picture.png").c_str(), nowhere.c_str(), nullptr, PROXY_TYPE_NONE,
                            DL_PICTURE_SIZE_LIMIT),
              DL_WRONG_FILE);
}

// Only http and https are fetched: a file address must not copy a local file.
TEST_F(NginxDownloadTest, RefusesOtherSchemes) {
    // The file really exists and can be read, so a refusal cannot be explained by a missing
    // source.
    const std::string secret = dir_.path() + "/secret";
    kivtest::writeBytes(secret, "local data");
    for (const std::string& address :
         std::vector<std::string>{"file://" + secret, "ftp://127.0.0.1:1/x", "dict://x/"}) {
        TContentInfo info{};
        EXPECT_EQ(DovDlGetContentInfo(address.c_str(), &info, nullptr, PROXY_TYPE_NONE),
                  DL_DOWNLOAD_ERROR)
            << address;
        EXPECT_EQ(DovDlDownload(address.c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                                DL_PICTURE_SIZE_LIMIT),
                  DL_DOWNLOAD_ERROR)
            << address;
        // The target never exists in this test, so each round also shows that a refused address
        // creates no file.
        EXPECT_FALSE(std::filesystem::exists(target_)) << address;
    }
}

// SOCKS4a and "direct" ignore the proxy text, and no proxy from the
// environment is taken either: the proxy named here does not exist.
TEST_F(NginxDownloadTest, UnusedProxyTypesGoDirect) {
    const std::string dead = "127.0.0.1:" + std::to_string(kivtest::pickFreePort());
    // Set for the whole process, so it must be removed again at the end. The checks in between are
    // EXPECTs, which let the test run on to that line even when one fails.
    setenv("http_proxy", ("http://" + dead).c_str(), 1);
    for (proxy_type_t type : {PROXY_TYPE_SOCKS4a, PROXY_TYPE_DIRECT}) {
        TContentInfo info{};
        EXPECT_EQ(DovDlGetContentInfo(url("/picture.png").c_str(), &info, dead.c_str(), type),
                  DL_OK);
        EXPECT_EQ(info.statusCode, 200u);
    }
    TContentInfo info{};
    // Asking for an HTTP proxy without naming one also goes direct and does not fall back on the
    // environment.
    EXPECT_EQ(DovDlGetContentInfo(url("/picture.png").c_str(), &info, nullptr, PROXY_TYPE_HTTP),
              DL_OK);
    unsetenv("http_proxy");
}

// A full disk (here a file-size limit below the picture's size) reports the
// file as the fault and keeps the old picture.
TEST_F(NginxDownloadTest, FullDiskKeepsOldFile) {
    kivtest::writeBytes(target_, kOldContents);
    const std::string address = url("/picture.png");
    // Half the picture's size makes writing fail partway through. The limit is applied in a child
    // process, so it does not affect the later tests, and the download's result comes back as the
    // exit code.
    kivtest::ChildOutcome outcome = kivtest::runWithFileSizeLimit(kPicture.size() / 2, [&] {
        return DovDlDownload(address.c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                             DL_PICTURE_SIZE_LIMIT);
    });
    // Checked first because a child ended by a signal has no exit code to compare.
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, DL_WRONG_FILE);
    EXPECT_EQ(kivtest::fileBytes(target_), kOldContents);
    EXPECT_EQ(namesIn(dir_.path()), std::set<std::string>{"avatar"});
}

TEST_F(NginxDownloadTest, ConcurrentDownloads) {
    constexpr int kWorkers = 10;
    std::vector<std::thread> workers;
    workers.reserve(kWorkers);
    // Given its full size before the threads start. Each worker writes only its own element, so no
    // lock is needed.
    std::vector<int> results(kWorkers, -1);
    for (int i = 0; i < kWorkers; ++i) {
        // The index is captured by value because the loop goes on changing it. It also gives each
        // worker its own target file, "avatar0" to "avatar9".
        workers.emplace_back([&, i] {
            results[i] =
                DovDlDownload(url("/picture.png").c_str(), (target_ + std::to_string(i)).c_str(),
                              nullptr, PROXY_TYPE_NONE, DL_PICTURE_SIZE_LIMIT);
        });
    }
    // All workers must be done before their results and files are read.
    for (std::thread& worker : workers) worker.join();
    for (int i = 0; i < kWorkers; ++i) {
        EXPECT_EQ(results[i], DL_OK);
        EXPECT_EQ(kivtest::fileBytes(target_ + std::to_string(i)), kPicture);
    }
}

}  // namespace
