// The history facade over real files in a temporary data root.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "KivDataRoot.h"
#include "KivHistory.h"
#include "imhistory.h"

namespace {

// Each test gets an empty data root. Messages are written through KivHistory and checked twice
// where it matters: as raw library records through records(), and as the facade reads them back.
// The raw arrays are kept until TearDown, because the copies handed to the tests still point into
// them.
class HistoryTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};

    // The account is fixed, so two calls with different contacts give two files below the same
    // account directory, as the merge test needs.
    std::unique_ptr<KivHistory> open(const QString& contact = "bob@kiv.test") {
        return std::make_unique<KivHistory>(root_,
                                            KivHistory::contactFile("ann@kiv.test", contact));
    }

    // The raw records, read with the library alone.
    std::vector<TImMessage> records(const KivHistory& history) {
        // The returned structures are shallow copies: their text and rtf pointers belong to the
        // library's array. That is why the array is remembered in raw_ and not freed here. A
        // failed read gives an empty vector.
        TImMessage* messages = nullptr;
        const int read = dovReadAllFromHistory(history.handle(), &messages);
        std::vector<TImMessage> copy(messages, messages + std::max(read, 0));
        raw_.push_back({messages, read});
        return copy;
    }

    // This runs after the test body, when its records are no longer in use.
    void TearDown() override {
        for (auto [messages, count] : raw_) dovFreeHistoryMessages(messages, std::max(count, 0));
    }

  private:
    std::vector<std::pair<TImMessage*, int>> raw_;
};

TEST_F(HistoryTest, RichTextIsStoredAsRtfOnlyAndReadBackWithItsColour) {
    auto history = open();
    QTextDocument rich;
    QTextCursor cursor(&rich);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("Hello ", bold);
    cursor.insertText("there");
    // Records keep whole seconds. A time with milliseconds would not compare equal after reading
    // back.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    ASSERT_TRUE(history->addMessage("bob@kiv.test", "Hello there", {}, &rich, 0x80,
                                    QColor(255, 0, 0), 0, when));

    const auto stored = records(*history);
    ASSERT_EQ(stored.size(), 1u);
    // With a document given, the plain text is dropped and the record holds the RTF alone. Readers
    // have to take the text from there, as messages[0].text is null as well.
    EXPECT_EQ(stored[0].text, nullptr);
    ASSERT_NE(stored[0].rtf, nullptr);
    // Pure red packs to 255, since red is the low byte.
    EXPECT_EQ(stored[0].background, 255);
    EXPECT_EQ(stored[0].time, 1700000000);

    const auto messages = history->readAllMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.isNull());
    EXPECT_EQ(messages[0].email, "bob@kiv.test");
    EXPECT_EQ(messages[0].color(), QColor(255, 0, 0));
    EXPECT_EQ(messages[0].rtf().toPlainText(), "Hello there");
    EXPECT_EQ(messages[0].dateTime, when);
    EXPECT_EQ(messages[0].dir, 0);
}

// The packed value is red + green * 256 + blue * 65536. For (0x12, 0x34, 0x56) that gives
// 0x563412. An invalid colour packs to -1 and -1 unpacks to an invalid colour, so "no background"
// survives the round trip.
TEST_F(HistoryTest, ColoursPackWithRedInTheLowByte) {
    const std::pair<QColor, int> kCases[] = {{QColor(255, 0, 0), 255},
                                             {QColor(0, 0, 255), 16711680},
                                             {QColor(0x12, 0x34, 0x56), 0x563412},
                                             {QColor(), -1}};
    for (const auto& [colour, packed] : kCases) {
        EXPECT_EQ(KivHistory::packColor(colour), packed) << packed;
        EXPECT_EQ(KivHistory::unpackColor(packed), colour) << packed;
    }
    auto history = open();
    // The same rule through a real file: no colour is written as -1 and read back as invalid.
    history->addMessage({}, "plain", {}, nullptr, 0, QColor(), 1);
    EXPECT_EQ(records(*history)[0].background, -1);
    EXPECT_FALSE(history->readAllMessages()[0].bgColor.isValid());
}

// This overload takes plain C strings and a time in seconds, so the test can write records that
// lack a field. Writing accepts them; reading leaves them out.
TEST_F(HistoryTest, SmsKeepsPhoneAndTextAndIncompleteRecordsAreSkipped) {
    auto history = open();
    ASSERT_TRUE(history->addMessage(nullptr, "sms text", "79001234567", nullptr, 0x800, -1, 0, 5));
    // Skipped on reading: the 0x800 flag marks an SMS, and this one has no phone.
    ASSERT_TRUE(history->addMessage(nullptr, "no phone", nullptr, nullptr, 0x800, -1, 0, 6));
    // Skipped on reading: without the 0x80 flag the RTF does not count, and there is no plain
    // text.
    ASSERT_TRUE(history->addMessage(nullptr, nullptr, nullptr, "{\\rtf1 x}", 0, -1, 0, 7));
    ASSERT_TRUE(history->addMessage(nullptr, "kept", nullptr, nullptr, 0, -1, 1, 8));
    const auto messages = history->readAllMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].phone, "79001234567");
    EXPECT_EQ(messages[0].text, "sms text");
    EXPECT_TRUE(messages[0].email.isNull());
    EXPECT_EQ(messages[1].text, "kept");
    // The id is the record's position in the file, counting skipped ones: the second message
    // returned is the fourth record, so its id is 3.
    EXPECT_EQ(messages[1].msgId, 3u);
}

TEST_F(HistoryTest, NewestMessagesOldestFirstAndLastReceivedTime) {
    auto history = open();
    EXPECT_FALSE(history->lastMessageTime().isValid());
    history->addMessage(nullptr, "sent", nullptr, nullptr, 0, -1, 1, 10);
    // Sent messages do not count for the last message time, so a history holding only those has
    // none.
    EXPECT_FALSE(history->lastMessageTime().isValid());
    history->addMessage(nullptr, "one", nullptr, nullptr, 0, -1, 0, 20);
    history->addMessage(nullptr, "two", nullptr, nullptr, 0, -1, 0, 30);
    history->addMessage(nullptr, "three", nullptr, nullptr, 0, -1, 1, 40);
    // The two newest are picked, but they come in the order they were written: "two" at 30, then
    // "three" at 40.
    const auto last = history->readLastMessages(2);
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[0].text, "two");
    EXPECT_EQ(last[1].text, "three");
    // Asking for more than there is gives everything, and asking for 0 gives an empty list.
    EXPECT_EQ(history->readLastMessages(100).size(), 4);
    EXPECT_TRUE(history->readLastMessages(0).isEmpty());
    // The newest record is the sent one at 40, so the answer is the newest received one, at 30.
    EXPECT_EQ(history->lastMessageTime(), QDateTime::fromSecsSinceEpoch(30));
}

TEST_F(HistoryTest, ServiceNoticesAreNeverStored) {
    auto history = open();
    // Direction 2 is a service notice, which is refused although it has text.
    EXPECT_FALSE(history->addMessage({}, "notice", {}, nullptr, 0, QColor(), 2));
    // A received message with neither text nor a document is refused too.
    EXPECT_FALSE(history->addMessage({}, QString(), {}, nullptr, 0, QColor(), 0));
    EXPECT_TRUE(history->readAllMessages().isEmpty());
}

TEST_F(HistoryTest, DeleteClearAndMerge) {
    auto history = open();
    for (int t : {10, 20, 30}) history->addMessage(nullptr, "m", nullptr, nullptr, 0, -1, 0, t);
    // Removes the record at position 1, the one with time 20.
    ASSERT_TRUE(history->deleteMessagesWithId({1}));
    auto messages = history->readAllMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].dateTime.toSecsSinceEpoch(), 30);
    // Ids are positions, so the record at 30 moves from id 2 to id 1. Ids read before a deletion
    // must not be used after it.
    EXPECT_EQ(messages[1].msgId, 1u);

    auto phone = open("79001234567");
    phone->addMessage(nullptr, "sms", "79001234567", nullptr, 0x800, -1, 0, 15);
    // Merging puts records in order of time: the SMS at 15 lands between those at 10 and 30.
    ASSERT_TRUE(history->mergeWith(*phone));
    messages = history->readAllMessages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[1].phone, "79001234567");

    ASSERT_TRUE(history->clear());
    EXPECT_TRUE(history->readAllMessages().isEmpty());
}

// A contact name may hold slashes, be ".." or be empty. Each must still map to one directory of
// its own, directly below the account's.
TEST_F(HistoryTest, ServerNamesStayOneDirectoryBelowTheAccount) {
    for (const QString& name :
         {QStringLiteral("../../evil"), QStringLiteral(".."), QStringLiteral("a/b"), QString()}) {
        auto history = open(name);
        ASSERT_TRUE(history->isOpen()) << name.toStdString();
        history->addMessage(nullptr, "x", nullptr, nullptr, 0, -1, 0, 1);
    }
    const QStringList inside =
        QDir(root_.root() + "/ann@kiv.test").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Four directories for four names shows that no two names share one and that "a/b" did not
    // become nested directories.
    EXPECT_EQ(inside.size(), 4) << inside.join(' ').toStdString();
    // The account directory is the sole entry of the data root, so ".." and "../../evil" left
    // nothing beside it.
    EXPECT_EQ(QDir(root_.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"ann@kiv.test"});
}

// With a file where the data root should be, no directory can be made below it. Each call then has
// to return false or an empty result, without needing the caller to check isOpen() first.
TEST_F(HistoryTest, AHistoryThatCannotBeOpenedIsEmpty) {
    QFile blocker(root_.root());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // the data root is a file
    blocker.close();
    auto history = open();
    EXPECT_FALSE(history->isOpen());
    EXPECT_FALSE(history->addMessage({}, "lost", {}, nullptr, 0, QColor(), 0));
    EXPECT_TRUE(history->readAllMessages().isEmpty());
    EXPECT_TRUE(history->readLastMessages(5).isEmpty());
    EXPECT_FALSE(history->lastMessageTime().isValid());
    EXPECT_FALSE(history->clear());
}

}  // namespace
