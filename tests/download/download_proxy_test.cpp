// Header requests and downloads from nginx through real proxies: tinyproxy
// for HTTP, dante for SOCKS4 and SOCKS5, microsocks for SOCKS5 with a user.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "download_files.h"
#include "nginx_fixture.h"
#include "proxy_servers.h"

namespace {

struct ProxyCase {
    const char* name;
    proxy_type_t type;
    // A function rather than a running server, because the parameters are created when the tests
    // are registered. Each test starts its own proxy when it runs.
    std::function<std::unique_ptr<kivtest::ProxyServer>()> start;
};

void PrintTo(const ProxyCase& c, std::ostream* out) {
    *out << c.name;
}

class ProxyDownloadTest : public NginxDownloadTest,
                          public testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyDownloadTest, ContentInfoAndDownloadGoThroughProxy) {
    // Owns the proxy for the whole test. Releasing it earlier would lead to the situation that
    // StoppedProxyFails checks.
    std::unique_ptr<kivtest::ProxyServer> proxy = GetParam().start();
    const std::string through = proxy->url();
    TContentInfo info{};
    ASSERT_EQ(
        DovDlGetContentInfo(url("/picture.png").c_str(), &info, through.c_str(), GetParam().type),
        DL_OK)
        << proxy->output();
    // The same values as in the direct request, so the proxy must not change what is read from the
    // headers.
    EXPECT_EQ(info.statusCode, 200u);
    EXPECT_EQ(info.mimeType, mtImagePng);
    EXPECT_EQ(info.lastModified, kPictureDate);
    EXPECT_EQ(info.size, kPicture.size());
    ASSERT_EQ(DovDlDownload(url("/picture.png").c_str(), target_.c_str(), through.c_str(),
                            GetParam().type, DL_PICTURE_SIZE_LIMIT),
              DL_OK);
    EXPECT_EQ(kivtest::fileBytes(target_), kPicture);
    // Depends on the download before it: the picture saved there is the old file that has to
    // survive the oversized body.
    EXPECT_EQ(DovDlDownload(url("/large.bin").c_str(), target_.c_str(), through.c_str(),
                            GetParam().type, DL_PICTURE_SIZE_LIMIT),
              DL_TOO_LARGE);
    EXPECT_EQ(kivtest::fileBytes(target_), kPicture);
}

// The same proxy text with nothing listening fails: the proxy really is used.
TEST_P(ProxyDownloadTest, StoppedProxyFails) {
    // Declared outside the block so that the address outlives the proxy, which is destroyed at the
    // closing brace. Type and text then match the working case, and only the listening server is
    // gone.
    std::string through;
    {
        std::unique_ptr<kivtest::ProxyServer> proxy = GetParam().start();
        through = proxy->url();
    }
    TContentInfo info{};
    EXPECT_EQ(
        DovDlGetContentInfo(url("/picture.png").c_str(), &info, through.c_str(), GetParam().type),
        DL_DOWNLOAD_ERROR);
}

// Dante is started in the same way for SOCKS4 and SOCKS5, so only the proxy type passed to the
// download selects the protocol.
INSTANTIATE_TEST_SUITE_P(
    Proxies, ProxyDownloadTest,
    testing::Values(
        ProxyCase{"TinyproxyHttp", PROXY_TYPE_HTTP, [] { return kivtest::startTinyproxy(); }},
        ProxyCase{"TinyproxyHttpWithUser", PROXY_TYPE_HTTP,
                  [] {
                      return kivtest::startTinyproxy({"ann", "s3cret"});
                  }},
        ProxyCase{"DanteSocks4", PROXY_TYPE_SOCKS4, [] { return kivtest::startDante(); }},
        ProxyCase{"DanteSocks5", PROXY_TYPE_SOCKS5, [] { return kivtest::startDante(); }},
        ProxyCase{"MicrosocksSocks5WithUser", PROXY_TYPE_SOCKS5,
                  [] {
                      return kivtest::startMicrosocks({"ann", "s3cret"});
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
