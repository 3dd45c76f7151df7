/*
 * Starts one nginx for the whole suite and fills its root with the files the tests fetch, while
 * each test gets a fresh target path. An ASSERT failure in the suite set-up just leaves that
 * function, so SetUp checks the server again before a test uses it.
 */
#include "nginx_fixture.h"

#include <utime.h>

#include <filesystem>

#include "download_files.h"

const std::string NginxDownloadTest::kPicture(1234, 'p');
const std::string NginxDownloadTest::kOldContents = "the picture cached before";
std::unique_ptr<kivtest::NginxServer> NginxDownloadTest::server_;

void NginxDownloadTest::SetUpTestSuite() {
    ASSERT_EQ(DovDlGlobalInit(), DL_OK);
    server_ = std::make_unique<kivtest::NginxServer>(
        // A body passed through sub_filter loses its length: it comes chunked.
        "location /stream/ { sub_filter 'never-present' ''; sub_filter_types *; }\n"
        "    location /slow/ { limit_rate 4k; }");
    ASSERT_TRUE(server_->start()) << server_->errorLog();
    const std::string root = server_->root();
    std::filesystem::create_directories(root + "/stream");
    std::filesystem::create_directories(root + "/slow");
    kivtest::writeBytes(root + "/picture.png", kPicture);
    // Sets access and modification time alike; nginx reports the latter as Last-Modified.
    utimbuf times{kPictureDate, kPictureDate};
    ASSERT_EQ(utime((root + "/picture.png").c_str(), &times), 0);
    for (const char* dir : {"/", "/stream/"}) {
        kivtest::writeBytes(root + dir + "fits.bin", std::string(DL_PICTURE_SIZE_LIMIT, 'f'));
        kivtest::writeBytes(root + dir + "large.bin", std::string(DL_PICTURE_SIZE_LIMIT + 1, 'l'));
    }
    // At 4 KiB a second these 256 KiB take about 64 seconds.
    kivtest::writeBytes(root + "/slow/body.bin", std::string(256 * 1024, 's'));
}

void NginxDownloadTest::TearDownTestSuite() {
    // nginx stops before the download library is released, the reverse of the start order.
    server_.reset();
    DovDlGlobalFree();
}

void NginxDownloadTest::SetUp() {
    ASSERT_NE(server_, nullptr);
    ASSERT_GE(server_->port(), 0) << "nginx did not start";
    target_ = dir_.path() + "/avatar";
}
