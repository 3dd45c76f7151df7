// Search across every history of an account: the folding of words, and the
// index over real history files following appends, deletes and merges,
// rebuilt when missing or damaged, and sound after a kill while indexing.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivHistorySearchIndex.h"
#include "KivHistoryStore.h"
#include "KivSearchDatabase.h"
#include "KivSearchText.h"
#include "KivTestWait.h"

namespace {

// `highlighted` is checked only when `matches` is true.
struct MatchCase {
    const char* name;
    const char* text;
    const char* query;
    bool matches;
    // The highlighted parts of `text`, joined by "|".
    const char* highlighted;
};

class SearchMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Works on the database alone, without the index and its worker, so only the matching of words is
// tested.
TEST_P(SearchMatchTest, WordPrefixesCaseAndDiacriticsFolded) {
    const MatchCase& c = GetParam();
    QTemporaryDir dir;
    KivSearchDatabase database(dir.path() + "/index.sqlite");
    ASSERT_TRUE(database.openForWriting());
    // The returned id ties the entries to the contact; the hit must give back the address itself.
    const qint64 contact = database.restartContact("bob@kiv.test");
    ASSERT_TRUE(database.addEntries(contact, {{0, 1000, 0, QString::fromUtf8(c.text)}}));
    const QList<KivSearchHit> hits = database.search(QString::fromUtf8(c.query), 50);
    // The count is asserted first because hits[0] is read below.
    ASSERT_EQ(hits.size(), c.matches ? 1 : 0);
    if (!c.matches) return;
    QStringList parts;
    // Each highlight is a start and a length in the original text, so the parts keep their
    // capitals and accents although the search ignored them.
    for (const auto& [start, length] : hits[0].highlights)
        parts.append(hits[0].text.mid(start, length));
    EXPECT_EQ(parts.join("|"), QString::fromUtf8(c.highlighted));
    EXPECT_EQ(hits[0].contact, "bob@kiv.test");
}

// Each query word must begin some word of the text, in any order: "елка зеле" finds "Зелёная
// ЁЛКА", and the highlights follow the order of the text. A query with no letters finds nothing
// instead of everything, and a single open quote is treated as punctuation, not as search syntax.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchMatchTest,
    ::testing::Values(
        MatchCase{"LatinCase", "Meet me at NOON", "noon", true, "NOON"},
        MatchCase{"OneLetterPrefix", "Meet me at noon", "m", true, "M|m"},
        MatchCase{"LatinDiacritics", "Café crème brûlée", "creme brul", true, "crème|brûl"},
        MatchCase{"QueryWithDiacritics", "cafe", "CAFÉ", true, "cafe"},
        MatchCase{"CyrillicCase", "Привет, МИР", "мир", true, "МИР"},
        MatchCase{"CyrillicYo", "Зелёная ЁЛКА", "елка зеле", true, "Зелё|ЁЛКА"},
        MatchCase{"CyrillicShortI", "йогурт", "иог", true, "йог"},
        MatchCase{"EveryWordRequired", "apple pie", "apple tart", false, ""},
        MatchCase{"NotInsideAWord", "pineapple", "apple", false, ""},
        MatchCase{"PunctuationOnlyQuery", "a, b", " ,.!", false, ""},
        MatchCase{"QuotesInQuery", "say \"hi\" now", "\"hi", true, "hi"},
        MatchCase{"MarkupIsText", "<script>alert(1)</script>", "script", true, "script|script"}),
    [](const auto& info) { return std::string(info.param.name); });

class SearchIndexTest : public ::testing::Test {
  protected:
    static constexpr const char* kAccount = "ann@kiv.test";

    void SetUp() override { store_ = std::make_unique<KivHistoryStore>(root_, kAccount); }

    // Returns once the first pass over all histories has ended, so a test can search straight
    // away. It uses EXPECT and not ASSERT because ASSERT cannot be used in a function that returns
    // a value.
    std::unique_ptr<KivHistorySearchIndex> startIndex() {
        auto index = std::make_unique<KivHistorySearchIndex>(*store_);
        bool done = false, ok = false;
        // Connected before start(), so that the signal cannot be missed.
        QObject::connect(index.get(), &KivHistorySearchIndex::indexReady, [&](bool result) {
            done = true;
            ok = result;
        });
        index->start();
        EXPECT_TRUE(kivtest::waitUntil([&] { return done; }, std::chrono::seconds(60)));
        EXPECT_TRUE(ok);
        return index;
    }

    // The hits for `query`, once the index has caught up with what was
    // queued before.
    static QList<KivSearchHit> find(KivHistorySearchIndex& index, const QString& query) {
        QList<KivSearchHit> hits;
        bool done = false;
        auto connection = QObject::connect(&index, &KivHistorySearchIndex::resultsReady,
                                           [&](int, const QList<KivSearchHit>& found) {
                                               hits = found;
                                               done = true;
                                           });
        // Appends and rewrites reach the index through its worker: let them in.
        kivtest::processEventsFor(std::chrono::milliseconds(50));
        index.search(query);
        EXPECT_TRUE(kivtest::waitUntil([&] { return done; }));
        // The lambda writes to locals of this call, so the connection must not outlive it.
        QObject::disconnect(connection);
        return hits;
    }

    // "contact:record:text" for each hit.
    static QStringList describe(const QList<KivSearchHit>& hits) {
        QStringList result;
        // The message text is filled in last, so a "%1" inside it would not be taken for a
        // placeholder.
        for (const KivSearchHit& hit : hits)
            result.append(QString("%1:%2:%3").arg(hit.contact).arg(hit.record).arg(hit.text));
        return result;
    }

    // The history is chosen by contact, and messages must be added in the order of the record
    // numbers a test expects, counted from 0 in each history.
    void add(const QString& contact, const QString& text, qint64 time, int dir = 0) {
        ASSERT_TRUE(store_->history(contact).addMessage(nullptr, text.toUtf8().constData(), nullptr,
                                                        nullptr, 0, -1, dir, time));
    }

    // The store is declared last and so is destroyed first, while its data root and directory
    // still exist.
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};
    std::unique_ptr<KivHistoryStore> store_;
};

// One index stays open through the whole test, so every change after the start has to reach it
// from the store. Hits are expected newest first across all contacts: time 150 comes before 100.
TEST_F(SearchIndexTest, FollowsAppendsDeletesAndMerges) {
    add("bob@kiv.test", "old sunny day", 100);
    add("eve@kiv.test", "sunset walk", 150);
    auto index = startIndex();
    EXPECT_EQ(describe(find(*index, "sun")),
              (QStringList{"eve@kiv.test:0:sunset walk", "bob@kiv.test:0:old sunny day"}));

    // An append made while the index runs, newest first.
    add("bob@kiv.test", "sunflower seeds", 200);
    EXPECT_EQ(describe(find(*index, "sun")),
              (QStringList{"bob@kiv.test:1:sunflower seeds", "eve@kiv.test:0:sunset walk",
                           "bob@kiv.test:0:old sunny day"}));

    // A delete renumbers the records: the hits name the new numbers.
    ASSERT_TRUE(store_->history("bob@kiv.test").deleteMessagesWithId({0}));
    // Record 0 was "old sunny day"; with it gone, "sunflower seeds" moves from 1 to 0. An index
    // that kept the old number would point to a record that no longer exists.
    EXPECT_EQ(describe(find(*index, "sun")),
              (QStringList{"bob@kiv.test:0:sunflower seeds", "eve@kiv.test:0:sunset walk"}));

    // A phone contact's history merged into an e-mail contact's.
    add("79001234567", "sms about sundays", 120);
    ASSERT_TRUE(store_->history("bob@kiv.test").mergeWith(store_->history("79001234567")));
    // The merged message has time 120 and goes before the one from 200, so it becomes record 0 of
    // the e-mail contact. The phone contact's history keeps its copy, which is why the same text
    // is found twice.
    EXPECT_EQ(describe(find(*index, "sunday")),
              (QStringList{"bob@kiv.test:0:sms about sundays", "79001234567:0:sms about sundays"}));

    ASSERT_TRUE(store_->history("eve@kiv.test").clear());
    // The word was only in the cleared history, so a hit here would be a leftover entry.
    EXPECT_EQ(describe(find(*index, "sunset")), QStringList{});
}

TEST_F(SearchIndexTest, RebuiltWhenDeletedOrDamagedAndUpdatedForOutsideChanges) {
    add("bob@kiv.test", "first words", 100);
    QString path;
    {
        // The index lives only in this block, so it has let go of its file before the file is
        // removed or overwritten.
        auto index = startIndex();
        path = index->databasePath();
        EXPECT_EQ(find(*index, "first").size(), 1);
    }
    // No index exists while this new store adds the second message, so nothing reports the change;
    // the next start has to find it in the history file.
    store_ = std::make_unique<KivHistoryStore>(root_, kAccount);
    add("bob@kiv.test", "second words", 200);
    for (const char* what : {"deleted", "damaged"}) {
        if (QString(what) == "deleted") {
            ASSERT_TRUE(QFile::remove(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Filled with one repeated byte, the file has no valid SQLite header, so the index has
            // to notice the damage and start afresh.
            file.write(QByteArray(8192, 'x'));
        }
        // These side files belong to the old database and must not be combined with the new main
        // file. They may not exist, so the results are ignored.
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        // Declared inside the loop, so it is closed before the next round touches the file.
        auto index = startIndex();
        EXPECT_EQ(describe(find(*index, "words")),
                  (QStringList{"bob@kiv.test:1:second words", "bob@kiv.test:0:first words"}))
            << what;
    }
}

// The child of the kill test: indexes the account whose data root it is
// given, until it is killed.
TEST(SearchIndexChild, IndexesUntilKilled) {
    // In an ordinary run the variable is not set and the test is skipped; only the kill test sets
    // it, for its child process.
    const QString root = qEnvironmentVariable("KIV_INDEX_CHILD_ROOT");
    if (root.isEmpty()) GTEST_SKIP() << "run by the kill test only";
    KivDataRoot dataRoot(root);
    KivHistoryStore store(dataRoot, "ann@kiv.test");
    KivHistorySearchIndex index(store);
    index.start();
    // The condition is never true, so this just keeps the process going while the index works. The
    // 120 seconds end the child if nobody kills it.
    kivtest::waitUntil([] { return false; }, std::chrono::seconds(120));
}

TEST_F(SearchIndexTest, KillWhileIndexingNeverGivesWrongResults) {
    // Enough records that indexing takes a while: each contact's messages
    // hold its own word and their record number.
    constexpr int kContacts = 30;
    // Together this makes 30 * 4000 = 120,000 messages.
    constexpr int kMessages = 4000;
    for (int c = 0; c < kContacts; ++c) {
        KivHistory& history = store_->history(QString("c%1@kiv.test").arg(c));
        for (int m = 0; m < kMessages; ++m) {
            // Record 17 of contact c7 reads "word7 n17 common", so each hit can be checked against
            // its own text without another list.
            const QByteArray text = QString("word%1 n%2 common").arg(c).arg(m).toUtf8();
            ASSERT_TRUE(history.addMessage(nullptr, text.constData(), nullptr, nullptr, 0, -1, 0,
                                           1000 + m));
        }
    }
    // Lets go of the histories before the child opens the same data root.
    store_.reset();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KIV_INDEX_CHILD_ROOT", root_.root());
    child.setProcessEnvironment(environment);
    // The child is this same test program, limited by the filter to the one test that indexes.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SearchIndexChild.IndexesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    // Kill it once some contacts are indexed and others are not.
    const QString path = root_.path({"ann@kiv.test", KivHistorySearchIndex::fileName()});
    // Opens the database anew on each call and only for reading, while the child writes. Until the
    // file can be opened the count is 0, so the wait simply goes on.
    auto indexedContacts = [&] {
        KivSearchDatabase reader(path);
        if (!reader.openForReading()) return 0;
        int complete = 0;
        for (const QString& contact : reader.contacts())
            complete += reader.contactState(contact).complete ? 1 : 0;
        return complete;
    };
    // Two finished contacts are enough to have something to search, and early enough that others
    // are still open.
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return indexedContacts() >= 2; }, std::chrono::seconds(60)));
    // kill() gives the child no chance to finish a write or close the database, which is the state
    // to be tested.
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    // If all 30 were complete, the kill would have come too late and the checks below would prove
    // nothing.
    EXPECT_LT(indexedContacts(), kContacts) << "indexing ended before the kill";

    // What the cut-short index answers is right as far as it goes.
    {
        KivSearchDatabase reader(path);
        ASSERT_TRUE(reader.openForReading());
        // As a prefix, "n17" also finds n170 to n179 and n1700 to n1799, so each hit is compared
        // with the number in its own text and not with 17.
        const QList<KivSearchHit> hits = reader.search("n17", 50);
        EXPECT_FALSE(hits.isEmpty());
        for (const KivSearchHit& hit : hits) {
            EXPECT_EQ(hit.text.section(' ', 1, 1), QString("n%1").arg(hit.record));
            EXPECT_EQ(hit.contact, QString("c%1@kiv.test").arg(hit.text.section(' ', 0, 0).mid(4)));
        }
    }
    // Started again, it completes every contact.
    store_ = std::make_unique<KivHistoryStore>(root_, kAccount);
    auto index = startIndex();
    // The highest number is 3999, so no longer one begins with these digits and each contact gives
    // exactly one hit, 30 in all. A contact left half indexed would be missing here, as this is
    // its last record.
    const QList<KivSearchHit> hits = find(*index, "n3999");
    ASSERT_EQ(hits.size(), kContacts);
    for (const KivSearchHit& hit : hits) {
        EXPECT_EQ(hit.record, 3999u);
        const QString word = hit.text.section(' ', 0, 0);
        EXPECT_EQ(hit.contact, QString("c%1@kiv.test").arg(word.mid(4)));
    }
    // Only contact c7 has this word, in all its 4000 messages, so this shows that the index cuts
    // the list at 50 hits.
    EXPECT_EQ(find(*index, "word7 common").size(), 50);
}

}  // namespace
