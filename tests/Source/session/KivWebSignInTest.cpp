// The signed-in address of a service page: each value stays one value.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "KivWebSignIn.h"

namespace {

struct SignInRow {
    const char* name;
    const char* email;
    const char* ticket;
    const char* page;
    // Compared as text, so the order of the keys counts as well as the encoding.
    const char* query;  // the encoded query the browser receives
};

class SignInAddresses : public ::testing::TestWithParam<SignInRow> {};

TEST_P(SignInAddresses, EncodeEachValue) {
    const SignInRow& row = GetParam();
    KivWebSignIn signIn{"http://auth.example.org:80/cgi-bin/auth"};
    const QUrl url = signIn.url(QString::fromUtf8(row.email), QString::fromUtf8(row.ticket),
                                QString::fromUtf8(row.page));
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), "http");
    EXPECT_EQ(url.host(), "auth.example.org");
    // The argument is what port() returns when the address names none, so the check holds whether
    // or not the explicit :80 is kept.
    EXPECT_EQ(url.port(80), 80);
    EXPECT_EQ(url.path(), "/cgi-bin/auth");
    EXPECT_EQ(url.query(QUrl::FullyEncoded).toStdString(), row.query);
    // Read back, the query still holds exactly the values given.
    const QUrlQuery query(url);
    // Full decoding is needed to compare with the raw input; the default form may leave some
    // characters percent-encoded.
    EXPECT_EQ(query.queryItemValue("Login", QUrl::FullyDecoded), QString::fromUtf8(row.email));
    EXPECT_EQ(query.queryItemValue("vesk", QUrl::FullyDecoded), QString::fromUtf8(row.ticket));
    EXPECT_EQ(query.queryItemValue("page", QUrl::FullyDecoded), QString::fromUtf8(row.page));
    EXPECT_EQ(query.queryItemValue("ver"), "mac0003");
    EXPECT_EQ(query.queryItemValue("vesklang"), "ru");
}

// In ticketTriesToAddAKey the ticket's "&" becomes %26 and its "=" becomes %3D, so the text stays
// inside the ticket and the real page remains "p". In the Cyrillic row the two UTF-8 bytes d0 b4
// become %D0%B4, and the space becomes %20, not a plus sign.
INSTANTIATE_TEST_SUITE_P(
    Values, SignInAddresses,
    ::testing::Values(
        SignInRow{"plain", "ann@kiv.test", "0a1b", "http://mail.example.org/",
                  "Login=ann%40kiv.test&vesk=0a1b&page=http%3A%2F%2Fmail.example.org%2F"
                  "&ver=mac0003&vesklang=ru"},
        SignInRow{"pageWithQuery", "ann@kiv.test", "t", "http://w.example.org/a?x=1&y=2#top",
                  "Login=ann%40kiv.test&vesk=t&page=http%3A%2F%2Fw.example.org%2Fa%3Fx%3D1%26y%"
                  "3D2%23top&ver=mac0003&vesklang=ru"},
        SignInRow{"ticketTriesToAddAKey", "ann@kiv.test", "t&page=http://evil.example", "p",
                  "Login=ann%40kiv.test&vesk=t%26page%3Dhttp%3A%2F%2Fevil.example&page=p"
                  "&ver=mac0003&vesklang=ru"},
        SignInRow{"spacesAndCyrillic", "ann@kiv.test", "t", "http://w.example.org/a b/\xd0\xb4",
                  "Login=ann%40kiv.test&vesk=t&page=http%3A%2F%2Fw.example.org%2Fa%20b%2F%D0%B4"
                  "&ver=mac0003&vesklang=ru"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second field, true here, affects only the page: its colon and slashes stay, and just the
// space is encoded. The ticket is still encoded in full, so "t&x" becomes t%26x.
TEST(WebSignIn, PageCanBeSentAsItIs) {
    KivWebSignIn signIn{"http://auth.example.org/cgi-bin/auth", true};
    const QUrl url = signIn.url("ann@kiv.test", "t&x", "http://w.example.org/a b");
    EXPECT_EQ(url.query(QUrl::FullyEncoded).toStdString(),
              "Login=ann%40kiv.test&vesk=t%26x&page=http://w.example.org/a%20b"
              "&ver=mac0003&vesklang=ru");
}

TEST(WebSignIn, EndpointIsConfiguration) {
    KivWebSignIn signIn{"http://127.0.0.1:8080/cgi-bin/auth"};
    const QUrl url = signIn.url("a@b", "t", "p");
    EXPECT_EQ(url.host(), "127.0.0.1");
    // Without a default, port() returns -1 when none is given, so 8080 must have come from the
    // configured address.
    EXPECT_EQ(url.port(), 8080);
}

}  // namespace
