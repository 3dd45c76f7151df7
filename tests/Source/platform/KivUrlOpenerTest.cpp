/*
 * Checks which URLs KivUrlOpener hands to the desktop and how it escapes text for them. Each URL
 * case is tested twice, by asking isAllowed() and by calling open() with a catcher in place of the
 * desktop's handlers, so the two answers cannot drift apart. The escaping tests separate
 * escapeUrlText(), which works on a whole URL and keeps its delimiters, from percentEncode(),
 * which works on a single value and escapes them.
 */
#include "KivUrlOpener.h"

#include <QDesktopServices>
#include <QObject>

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* name;
    const char* url;
    bool allowed;
};

// GoogleTest finds this by argument lookup, so it must stay in the type's namespace. Without it a
// failing case would be printed as raw bytes.
void PrintTo(const UrlCase& c, std::ostream* out) {
    *out << c.name;
}

class UrlAllowedTest : public ::testing::TestWithParam<UrlCase> {};

// Catches every URL the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    QList<QUrl> opened;

  public Q_SLOTS:
    // QDesktopServices calls this by its name as a string, so it must remain a slot called "open"
    // that takes a QUrl.
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

TEST_P(UrlAllowedTest, OpensOnlyWebAndMailLinks) {
    const QUrl url(QString::fromUtf8(GetParam().url));
    EXPECT_EQ(KivUrlOpener::isAllowed(url), GetParam().allowed);

    UrlCatcher catcher;
    // The refused schemes get a handler as well. If one slipped through, it would be counted in
    // the catcher instead of starting a program on the desktop.
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "javascript", "smb", "x"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    EXPECT_EQ(KivUrlOpener::open(url), GetParam().allowed);
    EXPECT_EQ(catcher.opened.size(), GetParam().allowed ? 1 : 0);
    // Handlers are registered for the whole process while the catcher is local, so they are
    // removed before it is destroyed.
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "javascript", "smb", "x"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlAllowedTest,
    ::testing::Values(UrlCase{"http", "http://example.test/path?q=1", true},
                      UrlCase{"https", "https://example.test/", true},
                      UrlCase{"upper_case_scheme", "HTTPS://example.test/", true},
                      UrlCase{"ftp", "ftp://files.example.test/a.zip", true},
                      UrlCase{"mailto", "mailto:user@example.test", true},
                      UrlCase{"file", "file:///etc/passwd", false},
                      UrlCase{"javascript", "javascript:alert(1)", false},
                      UrlCase{"smb", "smb://host/share", false},
                      UrlCase{"other_scheme", "x://example.test/", false},
                      UrlCase{"no_host", "http:///path", false},
                      UrlCase{"empty_mailto", "mailto:", false},
                      UrlCase{"relative", "/cgi-bin/start", false}, UrlCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct EscapeCase {
    const char* name;
    const char* text;
    const char* escaped;
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.name;
}

class EscapeUrlTextTest : public ::testing::TestWithParam<EscapeCase> {};

// Characters outside ASCII are escaped as their UTF-8 bytes, so one Cyrillic letter gives two
// escapes: "И" becomes %D0%98. An escape already present stays as it is: %41 does not turn into
// %2541.
TEST_P(EscapeUrlTextTest, EscapesWhatAUrlCannotHoldAndKeepsItsStructure) {
    EXPECT_EQ(KivUrlOpener::escapeUrlText(QString::fromUtf8(GetParam().text)).toStdString(),
              GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeUrlTextTest,
    ::testing::Values(
        EscapeCase{"plain", "http://h.test/a/b?x=1&y=2#top", "http://h.test/a/b?x=1&y=2#top"},
        EscapeCase{"space_and_quote", "http://h.test/a b?n=\"x\"", "http://h.test/a%20b?n=%22x%22"},
        EscapeCase{"cyrillic", "http://h.test/?n=Иван",
                   "http://h.test/?n=%D0%98%D0%B2%D0%B0%D0%BD"},
        EscapeCase{"existing_escape_kept", "http://h.test/?a=%41", "http://h.test/?a=%41"},
        EscapeCase{"angle_brackets", "http://h.test/<x>", "http://h.test/%3Cx%3E"}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is meant to sit inside one query value, so "&", "=", "/" and "?" are escaped, and so
// is the percent sign: "100%" becomes "100%25".
TEST(PercentEncode, EscapesEverythingButUnreservedCharacters) {
    EXPECT_EQ(KivUrlOpener::percentEncode(QStringLiteral("a-b._~Z9")), QStringLiteral("a-b._~Z9"));
    EXPECT_EQ(KivUrlOpener::percentEncode(QStringLiteral("user@mail.test&page=/x?y")),
              QStringLiteral("user%40mail.test%26page%3D%2Fx%3Fy"));
    EXPECT_EQ(KivUrlOpener::percentEncode(QStringLiteral("Ян 100%")),
              QStringLiteral("%D0%AF%D0%BD%20100%25"));
}

#include "KivUrlOpenerTest.moc"
