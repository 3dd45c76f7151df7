/*
 * Checks KivSecretStore first against a Secret Service shared by the suite, then on a private bus
 * where none is started. The store answers through callbacks; write, read and remove turn each
 * into a plain result by waiting until the callback has run. An empty optional means that no
 * answer came in time, which the cases can thus tell from an answer that reports a failure.
 */
#include "KivPrivateSessionBus.h"
#include "KivSecretServiceDaemon.h"
#include "KivSecretStore.h"
#include "KivTestWait.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

struct Done {
    bool ok = false;
    QString error;
};

// A missing key and a failed lookup both have found false; only the error tells them apart, being
// empty for a missing key.
struct ReadDone {
    bool found = false;
    QString secret;
    QString error;
};

// Each call's answer, awaited inside the event loop.
std::optional<Done> write(KivSecretStore& store, const QString& key, const QString& secret) {
    std::optional<Done> done;
    store.write(key, secret, [&](bool ok, const QString& error) { done = Done{ok, error}; });
    // The outcome of the wait needs no check here: after 40 s without an answer, done is still
    // empty and is returned that way.
    kivtest::waitUntil([&] { return done.has_value(); }, 40s);
    return done;
}

std::optional<ReadDone> read(KivSecretStore& store, const QString& key) {
    std::optional<ReadDone> done;
    store.read(key, [&](bool found, const QString& secret, const QString& error) {
        done = ReadDone{found, secret, error};
    });
    kivtest::waitUntil([&] { return done.has_value(); }, 40s);
    return done;
}

std::optional<Done> remove(KivSecretStore& store, const QString& key) {
    std::optional<Done> done;
    store.remove(key, [&](bool ok, const QString& error) { done = Done{ok, error}; });
    kivtest::waitUntil([&] { return done.has_value(); }, 40s);
    return done;
}

// The secret library keeps its bus connection for the life of the process,
// so the cases of one process share one Secret Service.
class SecretServiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { service_ = new kivtest::SecretServiceDaemon; }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override {
        // The daemon is started once for the suite, so a failed start is reported by each case
        // that needs it.
        ASSERT_TRUE(service_->failure().isEmpty()) << service_->failure().toStdString();
    }

    static kivtest::SecretServiceDaemon* service_;
};

kivtest::SecretServiceDaemon* SecretServiceTest::service_ = nullptr;

}  // namespace

TEST_F(SecretServiceTest, StoresReadsReplacesAndRemovesASecret) {
    KivSecretStore store(QStringLiteral("Kiv test"));
    const QString key = QStringLiteral("user@example.test");

    // The service outlives the single case, so this first lookup relies on no other case leaving a
    // secret under this key.
    auto missing = read(store, key);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->found);
    EXPECT_TRUE(missing->error.isEmpty()) << missing->error.toStdString();

    auto written = write(store, key, QStringLiteral("first"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->ok) << written->error.toStdString();
    // A second write to the same key has to replace the first. The quotes and the non-ASCII text
    // check that the secret comes back unchanged.
    ASSERT_TRUE(write(store, key, QStringLiteral("пароль \"second\" ✓"))->ok);

    auto got = read(store, key);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->found) << got->error.toStdString();
    EXPECT_EQ(got->secret, QStringLiteral("пароль \"second\" ✓"));

    auto removed = remove(store, key);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->ok) << removed->error.toStdString();
    EXPECT_FALSE(read(store, key)->found);
    EXPECT_TRUE(remove(store, key)->ok) << "removing a missing key succeeds";
}

TEST_F(SecretServiceTest, KeepsServicesAndKeysApart) {
    KivSecretStore accounts(QStringLiteral("Kiv test"));
    KivSecretStore other(QStringLiteral("Kiv other"));
    ASSERT_TRUE(write(accounts, QStringLiteral("a@example.test"), QStringLiteral("one"))->ok);
    ASSERT_TRUE(write(accounts, QStringLiteral("proxy"), QStringLiteral("two"))->ok);

    EXPECT_EQ(read(accounts, QStringLiteral("a@example.test"))->secret, QStringLiteral("one"));
    EXPECT_EQ(read(accounts, QStringLiteral("proxy"))->secret, QStringLiteral("two"));
    // The same key under another service name finds nothing, so both together identify a secret.
    EXPECT_FALSE(read(other, QStringLiteral("a@example.test"))->found);
}

TEST(SecretStore, ReportsAnErrorWhenNoSecretServiceRuns) {
    KivPrivateSessionBus bus;
    ASSERT_TRUE(bus.started()) << bus.error().toStdString();
    // Has to happen before the store's first call. As the secret library keeps its connection for
    // the life of the process, this case needs a process in which no other case has connected yet.
    bus.exportAsSessionBus();
    KivSecretStore store(QStringLiteral("Kiv test"));

    auto written = write(store, QStringLiteral("key"), QStringLiteral("secret"));
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->ok);
    EXPECT_FALSE(written->error.isEmpty());

    // Unlike the lookup of an unknown key, this one must carry an error, or a caller would take
    // the secret for never stored.
    auto got = read(store, QStringLiteral("key"));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->found);
    EXPECT_FALSE(got->error.isEmpty());
}
