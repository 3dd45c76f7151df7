// Contacts' pictures from a real HTTP server: fetched off the main thread,
// cached below the data root and shown in the rows; refused or damaged
// answers keep the picture already shown and stored; the walk passes over
// phone and ignored contacts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "ContactListFixture.h"
#include "KivAvatarDownload.h"
#include "KivAvatarFetcher.h"
#include "KivAvatarWalk.h"
#include "KivContactViewController.h"
#include "KivDataRoot.h"
#include "KivTestWait.h"
#include "download.h"
#include "nginx_server.h"

namespace {

using namespace std::chrono_literals;

// The signed-in address the services report. It is also the one passed to cachePath, so the tests
// look where the walk stores its files.
const QString kOwn = QStringLiteral("me@example.org");

class AvatarWalkTest : public ContactListTest {
  protected:
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_EQ(DovDlGlobalInit(), DL_OK);
        ASSERT_TRUE(nginx.start()) << nginx.errorLog();
        // listOf numbers the addresses by position: Ann is u0, Ignored (visibility 1) is u1, Tel
        // (status 12, a phone contact) is u2 and Dan is u3, all at example.org. The tests below
        // rely on these numbers, so a contact inserted in the middle shifts them.
        container.loadContactList(
            listOf({{"Ann", 1, 0}, {"Ignored", 1, 0, 1}, {"Tel", 12, 103}, {"Dan", 9, 0}}, {0}));
        container.setRegisterredView(KivContactListController::kSignedIn);
    }
    // Runs after the test body has returned, so a walk local to the test is destroyed before the
    // download library is shut down.
    void TearDown() override { DovDlGlobalFree(); }

    // Serves `bytes` as the picture of `user` at example.org.
    void serve(const QString& user, bool big, const QByteArray& bytes) {
        const QString dir = QString::fromStdString(nginx.root()) + "/example/" + user;
        QDir().mkpath(dir);
        QFile file(dir + (big ? "/_zolmavatarbig" : "/_zolmavatarsmall"));
        // WriteOnly truncates, so serving the same user and size again replaces the earlier
        // answer. The bytes reach the disk when `file` closes at the end of the function, before
        // any fetch.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray png(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // An ASSERT in a helper leaves only the helper: after a 20 s timeout the test goes on and its
    // own checks run too. The extra 20 ms of event processing lets events still queued when the
    // fetcher goes idle reach the contact and the spies.
    void fetchAndSettle(KivAvatarWalk& walk, const QString& email) {
        walk.fetch(email);
        ASSERT_TRUE(kivtest::waitUntil([&] { return !walk.fetcher().busy(); }, 20s));
        kivtest::processEventsFor(20ms);
    }
    // The walk keeps pointers and lambdas into the fixture, so it must not outlive it; the tests
    // hold it as a local. Tests of the whole walk pass a 5 ms step to finish quickly.
    KivAvatarWalk::Services services(std::chrono::milliseconds step = 500ms) {
        KivAvatarWalk::Services s;
        s.list = &container;
        s.root = &root;
        s.pictureHost = [this] { return QStringLiteral("127.0.0.1:%1").arg(nginx.port()); };
        s.ownEmail = [] { return kOwn; };
        s.step = step;
        return s;
    }
    KivContactViewController* ann() { return container.contactWithNickname("Ann"); }

    kivtest::NginxServer nginx;
    // Declared before `root`, which is built from its path; swapping the two would read an
    // unconstructed directory.
    QTemporaryDir dir;
    KivDataRoot root{dir.path()};
};

TEST_F(AvatarWalkTest, PicturesAreFetchedCachedAndShownInTheRow) {
    // The two sizes differ, so the checks below can tell which file ended up in which slot.
    serve("u0", false, png(16, 16));
    serve("u0", true, png(64, 48));
    KivAvatarWalk walk(services());
    QSignalSpy updated(&walk, &KivAvatarWalk::avatarUpdated);
    fetchAndSettle(walk, "u0@example.org");
    // One signal covers the whole fetch, although both a small and a big picture arrived.
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(ann()->data().avatarSmall().size(), QSize(16, 16));
    EXPECT_EQ(ann()->data().avatarBig().size(), QSize(64, 48));
    const QModelIndex row = model().index(0, 0, model().index(0, 0));
    EXPECT_FALSE(row.data(Qt::DecorationRole).value<QImage>().isNull());
    const QString cached = KivAvatarDownload::cachePath(root, kOwn, "u0@example.org", true);
    EXPECT_EQ(QImage(cached).size(), QSize(64, 48));

    // The next start shows the stored pictures before any transfer.
    nginx.stop();
    // With the server stopped and the picture in memory cleared, a 64x48 result can only come from
    // the stored file. No events are processed in between, so reloadAvatars must have set it by
    // the time it returns.
    ann()->data().setAvatarBig({});
    walk.reloadAvatars();
    EXPECT_EQ(ann()->data().avatarBig().size(), QSize(64, 48));
}

// One answer given to the second fetch; `name` becomes the test's suffix, so it may hold only
// letters, digits and underscores.
struct BadAnswer {
    const char* name;
    // Empty: the picture is gone from the server (404).
    QByteArray bytes;
};

class AvatarFailureTest : public AvatarWalkTest, public ::testing::WithParamInterface<BadAnswer> {};

// A good 64x48 picture is fetched first, then the answer is swapped for a bad one and fetched
// again. Both the picture in memory and the bytes on disk must come through unchanged.
TEST_P(AvatarFailureTest, KeepsTheShownAndStoredPicture) {
    serve("u0", true, png(64, 48));
    KivAvatarWalk walk(services());
    fetchAndSettle(walk, "u0@example.org");
    const QString cached = KivAvatarDownload::cachePath(root, kOwn, "u0@example.org", true);
    QFile before(cached);
    // Also proves that the first fetch stored something; without it the comparison at the end
    // would mean nothing.
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray stored = before.readAll();

    const QString served = QString::fromStdString(nginx.root()) + "/example/u0/_zolmavatarbig";
    if (GetParam().bytes.isEmpty())
        QFile::remove(served);
    else
        serve("u0", true, GetParam().bytes);
    fetchAndSettle(walk, "u0@example.org");
    EXPECT_EQ(ann()->data().avatarBig().size(), QSize(64, 48));
    // Opened anew by path, because `before` would still read the old file if the second fetch had
    // put another in its place.
    QFile after(cached);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), stored);
}

INSTANTIATE_TEST_SUITE_P(Answers, AvatarFailureTest,
                         ::testing::Values(BadAnswer{"NotFound", {}},
                                           BadAnswer{"NotAPicture",
                                                     QByteArray("<html>no picture here</html>")},
                                           BadAnswer{"HugeFile", QByteArray(3 * 1024 * 1024, 'x')}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing is served here, so contactFetched is expected even for contacts whose picture is
// missing. Of u0 to u3 only u0 and u3 may appear, in list order and once each.
TEST_F(AvatarWalkTest, TheWalkPassesOverPhoneAndIgnoredContacts) {
    KivAvatarWalk walk(services(5ms));
    QSignalSpy fetched(&walk, &KivAvatarWalk::contactFetched);
    walk.updateAvatars();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !walk.walking(); }, 20s));
    QStringList emails;
    for (const auto& call : fetched) emails << call.at(0).toString();
    EXPECT_EQ(emails, (QStringList{"u0@example.org", "u3@example.org"}));
}

TEST_F(AvatarWalkTest, SigningOutEndsTheWalk) {
    KivAvatarWalk walk(services(5ms));
    walk.updateAvatars();
    // SetUp signed the view in. No events are processed before the check, so the walk has to end
    // within this call.
    container.setRegisterredView(KivContactListController::kSignedOut);
    EXPECT_FALSE(walk.walking());
}

// The first label of the domain becomes the directory, so mail.example.org gives "mail". A slash
// in the user part is escaped to %2F, which keeps "a/../b" a single path segment. An address with
// two "@" or a domain without a dot gives an empty URL.
TEST(AvatarAddress, ServerNamesNeverLeaveTheirPlace) {
    EXPECT_EQ(KivAvatarDownload::prepareUrl("pics.test", "ann@mail.example.org", false),
              "http://pics.test/mail/ann/_zolmavatarsmall");
    EXPECT_EQ(KivAvatarDownload::prepareUrl("pics.test", "a/../b@x.y", true),
              "http://pics.test/x/a%2F..%2Fb/_zolmavatarbig");
    EXPECT_TRUE(KivAvatarDownload::prepareUrl("pics.test", "a@b@c.d", true).isEmpty());
    EXPECT_TRUE(KivAvatarDownload::prepareUrl("pics.test", "ann@localhost", true).isEmpty());

    const KivDataRoot root("/data/Vtq");
    for (const QString& hostile :
         {QStringLiteral("../../etc@x.y"), QStringLiteral(".."), QStringLiteral("a/b@c.d")}) {
        const QString path = KivAvatarDownload::cachePath(root, "me@x.y", hostile, false);
        EXPECT_TRUE(path.startsWith("/data/Vtq/me@x.y/")) << path.toStdString();
        EXPECT_EQ(path.count('/'), 5) << path.toStdString();
    }
}

}  // namespace
