// A real nginx shared by the tests of one suite, serving a picture with a
// known date, bodies just at and just above the picture size limit (with and
// without a Content-Length), and a slow body; and a fresh target directory
// for each test.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "child_process.h"
#include "download.h"
#include "nginx_server.h"

class NginxDownloadTest : public testing::Test {
  protected:
    static constexpr time_t kPictureDate = 783459811;  // Sat, 29 Oct 1994 19:43:31 GMT
    static const std::string kPicture;
    static const std::string kOldContents;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static std::string url(const std::string& path) { return server_->url(path); }

    static std::unique_ptr<kivtest::NginxServer> server_;
    kivtest::TemporaryDirectory dir_{"kiv-download"};
    std::string target_;
};
