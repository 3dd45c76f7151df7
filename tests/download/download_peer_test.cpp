// Answers nginx does not give, from a scripted peer: redirects to other
// schemes, oversized and garbled headers, and a peer that never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "download.h"
#include "download_files.h"
#include "scripted_http_peer.h"
#include "transfer.h"

namespace {

// Passed to the calls that meet a silent peer, so that those tests end quickly.
const DlTimeLimits kShortLimits{2, 2};

class DownloadPeerTest : public testing::Test {
  protected:
    // Setup and cleanup run once around each suite, not around each test. The class derived below
    // forms a suite of its own and goes through both again.
    static void SetUpTestSuite() { ASSERT_EQ(DovDlGlobalInit(), DL_OK); }
    static void TearDownTestSuite() { DovDlGlobalFree(); }

    // Must be declared before target_, whose initial value is built from its path.
    kivtest::TemporaryDirectory dir_{"kiv-download-peer"};
    std::string target_ = dir_.path() + "/avatar";
};

struct HeaderAnswerCase {
    const char* name;
    std::string answer;
    // When this is not DL_OK, the three expected values after it are not looked at.
    int result;
    uint32_t status;
    TMimeType mimeType;
    uint32_t size;
};

void PrintTo(const HeaderAnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class HeaderAnswerTest : public DownloadPeerTest,
                         public testing::WithParamInterface<HeaderAnswerCase> {};

TEST_P(HeaderAnswerTest, FillsInfo) {
    const HeaderAnswerCase& c = GetParam();
    ScriptedHttpPeer peer(c.answer);
    // The starting values differ from the expected ones, so both outcomes can be seen: fields
    // filled in after an answer, and the status still 1 after a failure.
    TContentInfo info{1, mtImageGif, 2, 3};
    ASSERT_EQ(
        dlGetContentInfo(peer.url("/a.png").c_str(), &info, nullptr, PROXY_TYPE_NONE, kShortLimits),
        c.result);
    if (c.result != DL_OK) {
        EXPECT_EQ(info.statusCode, 1u);  // untouched
        return;
    }
    EXPECT_EQ(info.statusCode, c.status);
    EXPECT_EQ(info.mimeType, c.mimeType);
    EXPECT_EQ(info.size, c.size);
}

// The filling line below adds 7 bytes for "X-Pad: ", 10240 - 17 - 9 = 10214 for the padding and 2
// for the line end. That is 10223, and with these 17 bytes exactly 10240.
const std::string kOk = "HTTP/1.1 200 OK\r\n";  // 17 bytes
// Fills the 10240-byte header buffer exactly after the status line.
const std::string kFillingLine = "X-Pad: " + std::string(10240 - 17 - 9, 'x') + "\r\n";
// Ends with the blank line that closes the headers, so it has to come last in an answer.
const std::string kPictureHeaders = "Content-Type: image/png\r\nContent-Length: 1234\r\n\r\n";

// In the two padded cases a line counts only if it fits whole. After the exact filling no room is
// left, so type and length stay unset despite the 200. A padding line of 7 + 10300 + 2 = 10309
// bytes exceeds the 10223 still free and is dropped, but the short lines after it fit and give
// 1234. Values that cannot be parsed leave their own field at its default and do not fail the
// request.
const HeaderAnswerCase kHeaderAnswers[] = {
    {"Plain", kOk + kPictureHeaders, DL_OK, 200, mtImagePng, 1234},
    {"RedirectToFileNotFollowed",
     "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n", DL_OK, 302,
     mtUnknown, 0},
    {"LinesBeyondBufferNotSeen", kOk + kFillingLine + kPictureHeaders, DL_OK, 200, mtUnknown, 0},
    {"SmallerLineFitsAfterDroppedOne",
     kOk + "X-Pad: " + std::string(10300, 'x') + "\r\n" + kPictureHeaders, DL_OK, 200, mtImagePng,
     1234},
    {"GarbledDateAndType",
     kOk + "Last-Modified: yesterday\r\nContent-Type: ;;;\r\nContent-Length: 4\r\n\r\n", DL_OK, 200,
     mtUnknown, 4},
    {"NotHttp", "garbage from somewhere\r\n\r\n", DL_DOWNLOAD_ERROR, 0, mtUnknown, 0},
    {"StallBeforeHeaders", "", DL_DOWNLOAD_ERROR, 0, mtUnknown, 0},
};

INSTANTIATE_TEST_SUITE_P(Answers, HeaderAnswerTest, testing::ValuesIn(kHeaderAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadPeerTest, RedirectToFileSavesRedirectBody) {
    // The redirect's own body is what gets saved, "moved" with its declared 5 bytes, which shows
    // that the Location was not followed.
    ScriptedHttpPeer peer(
        "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 5\r\n\r\nmoved");
    ASSERT_EQ(DovDlDownload(peer.url("/a.png").c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                            DL_PICTURE_SIZE_LIMIT),
              DL_OK);
    EXPECT_EQ(kivtest::fileBytes(target_), "moved");
}

TEST_F(DownloadPeerTest, StallBeforeHeadersHitsTimeLimit) {
    ScriptedHttpPeer peer("");
    // The old file must survive a download that fails before any body arrives.
    kivtest::writeBytes(target_, "old");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(dlDownload(peer.url("/a.png").c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                         DL_PICTURE_SIZE_LIMIT, kShortLimits),
              DL_DOWNLOAD_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(kivtest::fileBytes(target_), "old");
    EXPECT_EQ(namesIn(dir_.path()), std::set<std::string>{"avatar"});
}

// A body without a length that goes on past the limit, cut off by the peer.
TEST_F(DownloadPeerTest, UndeclaredBodyAboveLimit) {
    // No length is announced, so the excess can only be noticed by counting the bytes as they
    // arrive; the body goes 100 past the limit.
    ScriptedHttpPeer peer("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" +
                          std::string(DL_PICTURE_SIZE_LIMIT + 100, 'b'));
    EXPECT_EQ(DovDlDownload(peer.url("/a.png").c_str(), target_.c_str(), nullptr, PROXY_TYPE_NONE,
                            DL_PICTURE_SIZE_LIMIT),
              DL_TOO_LARGE);
    // There was no file before, so none may exist now: neither a truncated target nor a temporary
    // one.
    EXPECT_FALSE(std::filesystem::exists(target_));
    EXPECT_TRUE(namesIn(dir_.path()).empty());
}

}  // namespace
