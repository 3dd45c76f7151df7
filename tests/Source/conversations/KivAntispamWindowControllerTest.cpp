// The spam history window: rows newest first with their dates and senders,
// delete and delete all with confirmation, reporting without it, the right
// messages after a delete, search directions and the sender actions.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "KivAlertPresenter.h"
#include "KivAntispamWindowController.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivSmilesSetController.h"

namespace {

// Answers each alert at once from inside present(), so a test sees the effect as soon as the
// button handler returns.
class ScriptedAlerts : public KivAlertPresenter {
  public:
    void present(const KivAlert& alert, std::function<void(const KivAlertAnswer&)> done) override {
        titles << alert.text;
        done({button, false});
    }
    // The answer given to the alerts that follow; what it means depends on the alert. 0 confirms a
    // deletion, and 1 refuses it.
    int button = 0;
    // Collects the texts of the alerts in order over the whole test, including those that were
    // answered with a refusal.
    QStringList titles;
};

// Turns a text number into a readable mark, so a test can tell which alert came up: number 1043
// shows as "#1043". 661 gets a real word because it becomes part of an SMS row's header.
QString text(uint16_t number) {
    return number == 661 ? QStringLiteral("SMS") : QStringLiteral("#%1").arg(number);
}

class Antispam : public ::testing::Test {
  protected:
    Antispam() {
        history_ = std::make_unique<KivHistory>(root_, KivHistory::spamFile("ann@kiv.test"));
        KivAntispamWindowController::Hooks hooks;
        // The hooks stand in for the rest of the application. They read the fixture's members when
        // called, so a test can change connected_ halfway, and they record the calls in lists to
        // be checked afterwards.
        hooks.spamHistory = [this] { return history_.get(); };
        hooks.connected = [this] { return connected_; };
        hooks.reportSpam = [this](const KivHistoryMessage& m) { reported_ << m.text; };
        hooks.isInContactList = [](const QString& email) { return email == "listed@kiv.test"; };
        hooks.showMessageWindow = [this](const QString& email) { conversations_ << email; };
        hooks.addContact = [this](const QString& email) { added_ << email; };
        hooks.showAnketaWindow = [this](const QString& email) { profiles_ << email; };
        window_ = std::make_unique<KivAntispamWindowController>(smiles_, alerts_, text, hooks);
    }

    // Appends one message to the spam file. A phone number makes it an SMS; the file is written
    // directly, so the window shows it after the next readHistory().
    void store(const QString& email, const QString& body, const QDateTime& date,
               const QString& phone = {}) {
        const quint32 flags = phone.isEmpty() ? 0 : KivHistory::kFlagSms;
        ASSERT_TRUE(history_->addMessage(email, body, phone, nullptr, flags, QColor(), 0, date));
    }

    // The rows' message texts from top to bottom, as the window has them now.
    QStringList shownTexts() {
        QStringList texts;
        for (int row = 0; row < window_->dataSource().rowCount(); ++row)
            texts << window_->dataSource().briefTextForIndex(row);
        return texts;
    }

    // Declared before root_, which takes its path from it.
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path()};
    std::unique_ptr<KivHistory> history_;
    KivSmilesSetController smiles_;
    ScriptedAlerts alerts_;
    bool connected_ = true;
    QStringList reported_, conversations_, added_, profiles_;
    std::unique_ptr<KivAntispamWindowController> window_;
    // A fixed day passed to readHistory(), so the short and long date forms don't depend on the
    // clock.
    const QDate today_{2026, 12, 18};
};

TEST_F(Antispam, RowsNewestFirstWithDateAndSender) {
    store("a@kiv.test", "first", QDateTime(QDate(2026, 12, 17), QTime(23, 59)));
    store({}, "by sms", QDateTime(today_, QTime(8, 5)), "79001234567");
    store("c@kiv.test", "third", QDateTime(today_, QTime(9, 30)));
    window_->readHistory(today_);
    // The messages were stored oldest first, and the rows run the other way.
    EXPECT_EQ(shownTexts(), (QStringList{"third", "by sms", "first"}));
    auto& source = window_->dataSource();
    EXPECT_EQ(source.briefCopyHeaderForIndex(0), "c@kiv.test (09:30)");
    EXPECT_EQ(source.briefCopyHeaderForIndex(1), "SMS +79001234567 (08:05)");
    // A message from today shows the time alone. This one is from 23:59 the day before, so it
    // carries the full date.
    EXPECT_EQ(source.briefCopyHeaderForIndex(2), "a@kiv.test (17.12.2026 23:59)");
    // Reading the history selects the newest row.
    EXPECT_EQ(window_->selection(), QList<int>{0});
    EXPECT_TRUE(window_->buttonsEnabled());
    window_->setSelection({1});
    EXPECT_FALSE(window_->singleSenderActionsEnabled());  // an SMS has nobody to add
    // The handlers check the sender themselves: called directly despite the disabled actions, they
    // still do nothing for an SMS.
    window_->buttonAddContactPressed();
    window_->buttonDetailsPressed();
    EXPECT_TRUE(added_.isEmpty());
    EXPECT_TRUE(profiles_.isEmpty());
    // Row 1 lies between the two and must be missing from the copy, which has a header line and a
    // text line for each selected row.
    window_->setSelection({0, 2});
    EXPECT_EQ(window_->copyText(),
              "c@kiv.test (09:30)\nthird\na@kiv.test (17.12.2026 23:59)\nfirst\n");
}

TEST_F(Antispam, DeleteAsksAndLeavesTheRightMessages) {
    // Message i is dated 10:0i, so rows 0 to 4 show m5, m4, m3, m2, m1.
    for (int i = 1; i <= 5; ++i)
        store(QStringLiteral("s%1@kiv.test").arg(i), QStringLiteral("m%1").arg(i),
              QDateTime(today_, QTime(10, i)));
    window_->readHistory(today_);
    window_->setSelection({1, 3});  // m4 and m2
    alerts_.button = 1;             // "no"
    window_->buttonDeletePressed();
    EXPECT_EQ(history_->recordCount(), 5);
    alerts_.button = 0;
    window_->buttonDeletePressed();
    EXPECT_EQ(shownTexts(), (QStringList{"m5", "m3", "m1"}));
    // The ids after the delete point at the right records: delete again.
    window_->setSelection({1});
    // The rows are now m5, m3, m1, so row 1 is m3. An id kept from before the first delete would
    // hit another record.
    window_->buttonDeletePressed();
    EXPECT_EQ(shownTexts(), (QStringList{"m5", "m1"}));
    QStringList stored;
    for (const auto& m : history_->readAllMessages()) stored << m.text;
    // The file keeps its own order, oldest first, so the same two messages appear reversed
    // compared with the rows.
    EXPECT_EQ(stored, (QStringList{"m1", "m5"}));

    window_->buttonDeleteAllPressed();
    EXPECT_EQ(history_->recordCount(), 0);
    EXPECT_FALSE(window_->buttonsEnabled());
    // Four questions: the refused delete, the two confirmed ones and the delete of all.
    EXPECT_EQ(alerts_.titles.count("#1043"), 4);
}

TEST_F(Antispam, ReportingSendsAndDeletesWithoutAsking) {
    store("a@kiv.test", "buy", QDateTime(today_, QTime(10, 0)));
    store("b@kiv.test", "keep", QDateTime(today_, QTime(10, 1)));
    window_->readHistory(today_);
    // "buy" is the older message, so it is in row 1.
    window_->setSelection({1});
    window_->buttonReportSpamPressed();
    EXPECT_EQ(reported_, QStringList{"buy"});
    EXPECT_TRUE(alerts_.titles.isEmpty());
    EXPECT_EQ(shownTexts(), QStringList{"keep"});
}

TEST_F(Antispam, SearchDirectionsAndNotFound) {
    // All three have the same date, so their row order follows from the order of storing.
    for (const char* body : {"apple one", "pear", "Apple two"})
        store("a@kiv.test", body, QDateTime(today_, QTime(10, 0)));
    window_->readHistory(today_);  // rows: Apple two, pear, apple one
    window_->setSelection({});
    // With nothing selected, this search starts at the top, and "apple" matches "Apple two" in row
    // 0. The next call goes on from the selected row, passes "pear" and reaches row 2.
    window_->search("apple", 2, false);
    EXPECT_EQ(window_->selection(), QList<int>{0});
    window_->search("apple", 2, false);
    EXPECT_EQ(window_->selection(), QList<int>{2});
    window_->setSelection({});
    window_->search("apple", 1, true);
    EXPECT_EQ(window_->selection(), QList<int>{2});
    // Row 0's "Apple two", a hit for the calls with 2 and false, isn't one here. A search without
    // a result keeps the selection and raises one alert, "#1044".
    window_->search("apple", 1, true);  // nothing above
    EXPECT_EQ(window_->selection(), QList<int>{2});
    EXPECT_EQ(alerts_.titles, QStringList{"#1044"});
}

TEST_F(Antispam, SenderActions) {
    store("listed@kiv.test", "hi", QDateTime(today_, QTime(10, 0)));
    store("new@kiv.test", "hello", QDateTime(today_, QTime(10, 1)));
    window_->readHistory(today_);
    // Row 1 is the older message, from the sender who is already a contact. Adding that sender
    // raises "#1011", and with answer 1 the conversation opens and nothing is added.
    window_->setSelection({1});
    alerts_.button = 1;
    window_->buttonAddContactPressed();
    EXPECT_EQ(conversations_, QStringList{"listed@kiv.test"});
    window_->setSelection({0});
    // Without a connection, adding and showing details each raise "#1036" and never reach their
    // hooks.
    connected_ = false;
    window_->buttonAddContactPressed();
    window_->buttonDetailsPressed();
    EXPECT_TRUE(added_.isEmpty());
    EXPECT_TRUE(profiles_.isEmpty());
    connected_ = true;
    window_->buttonAddContactPressed();
    window_->buttonDetailsPressed();
    EXPECT_EQ(added_, QStringList{"new@kiv.test"});
    EXPECT_EQ(profiles_, QStringList{"new@kiv.test"});
    // One alert for the listed sender and two for the offline attempts; the last two presses, made
    // online, raise none.
    EXPECT_EQ(alerts_.titles, (QStringList{"#1011", "#1036", "#1036"}));
}

}  // namespace
