// The history window on a virtual display: typing in the search across every
// history lists the matches, a click on one asks for that message, and the
// window opened there shows it. Leaves screenshots/history-search.png in the
// build tree for review.
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTreeView>

#include <iostream>

#include "HistoryBrowserFixture.h"
#include "KivHistorySearchIndex.h"
#include "KivHistorySearchPanel.h"
#include "KivHistoryStore.h"
#include "KivHistoryWindow.h"
#include "KivSearchResultsModel.h"
#include "KivTestWait.h"

namespace {

using namespace std::chrono_literals;

// Replaces the fixture's single history with a store of three contacts, an index over all of them
// and a results model on top of the index.
class HistoryWindowTest : public HistoryBrowserFixture {
  protected:
    void SetUp() override {
        // The fixture's own history is let go, so history_ is empty from here on and tests of this
        // class have to reach messages through store_.
        history_.reset();
        store_ = std::make_unique<KivHistoryStore>(root_, kAccount);
        const qint64 day = 24 * 3600;
        // The largest offset is two days and ten seconds, so a start three days back keeps all
        // messages in the past.
        const qint64 start = QDateTime::currentSecsSinceEpoch() - 3 * day;
        // Each entry holds the contact, the direction (0 received, 1 sent), the offset in seconds
        // and the text. Records count from 0 within each contact, so Bob's second message is his
        // record 1.
        const std::tuple<const char*, int, qint64, const char*> kMessages[] = {
            {kContact, 0, 0, "Привет! Как дела?"},
            {kContact, 1, 60, "Привет, всё хорошо. Приеду в пятницу."},
            {kContact, 0, 120, "Отлично, жду. Take the <b>Café</b> exit & turn left."},
            {kContact, 1, day, "Sure, see you there.\nBring the photos!"},
            {"carol@kiv.test", 0, day + 30, "Приходи на презентацию в 10:00"},
            {"carol@kiv.test", 1, 2 * day, "Приду, спасибо"},
            {"79001234567", 0, 2 * day + 10, "Ваш код: 4521. Никому не сообщайте."},
        };
        for (const auto& [contact, dir, offset, text] : kMessages)
            ASSERT_TRUE(store_->history(contact).addMessage(nullptr, text, nullptr, nullptr, 0, -1,
                                                            dir, start + offset));
        // The index is created and started after the messages are stored, so its first build finds
        // them all.
        index_ = std::make_unique<KivHistorySearchIndex>(*store_);
        bool ready = false;
        QObject::connect(index_.get(), &KivHistorySearchIndex::indexReady,
                         [&](bool ok) { ready = ok; });
        index_->start();
        ASSERT_TRUE(kivtest::waitUntil([&] { return ready; }));
        results_ = std::make_unique<KivSearchResultsModel>(*index_);
        results_->setDisplayName(
            [](const QString& contact) { return contact == kContact ? QString("Bob") : contact; });
    }

    // Builds a controller over the store's history for the contact. Bob gets his alias; for the
    // others the contact string doubles as the name.
    std::unique_ptr<KivHistoryWindowController> openFor(const QString& contact) {
        KivMessagesSettings options;
        KivContactData data;
        data.setEmail(contact);
        data.setAlias(contact == kContact ? "Bob" : contact);
        return std::make_unique<KivHistoryWindowController>(data, store_->history(contact), "Ann",
                                                            options, language_, smiles_, alerts_);
    }

    // Each of these is built on the one before it. Members are destroyed in reverse order, so the
    // results go before the index and the index before the store.
    std::unique_ptr<KivHistoryStore> store_;
    std::unique_ptr<KivHistorySearchIndex> index_;
    std::unique_ptr<KivSearchResultsModel> results_;
};

TEST_F(HistoryWindowTest, SearchAsYouTypeOpensTheChosenMessage) {
    auto controller = openFor(kContact);
    KivHistoryWindow window(*controller, language_, results_.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Each key press updates the results (typed as the input method would:
    // the test keyboard knows only ASCII keys).
    for (const QChar letter : QString("при")) window.searchPanel()->field().insert(letter);
    // Results arrive through the event loop, so the test waits for both the query and the count.
    // Four messages have a word starting with these letters in either case: two of Bob's and two
    // of the other e-mail contact's.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return results_->query() == "при" && results_->rowCount() == 4; }));
    // The fourth letter narrows the prefix so that one message, with "Приеду", is left. Backspace
    // then has to bring all four back.
    window.searchPanel()->field().insert("е");
    ASSERT_TRUE(kivtest::waitUntil([&] { return results_->rowCount() == 1; }));
    QTest::keyClick(&window.searchPanel()->field(), Qt::Key_Backspace);
    ASSERT_TRUE(kivtest::waitUntil([&] { return results_->rowCount() == 4; }));
    // The latest of the four matches comes first. The highlight covers just the typed letters and
    // keeps the capital of the stored text.
    EXPECT_EQ(results_->hit(0).contact, "carol@kiv.test");
    EXPECT_EQ(KivSearchResultsModel::highlightedHtml(results_->hit(0)), "<b>При</b>ду, спасибо");

    // Gives the window time to paint the last results before it is grabbed.
    kivtest::processEventsFor(300ms);
    const QString dir = QCoreApplication::applicationDirPath() + "/../../../screenshots";
    QDir().mkpath(dir);
    const QString path = QDir(dir).absoluteFilePath("history-search.png");
    ASSERT_TRUE(window.grab().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";

    // A click on Bob's second message asks for it; the window opened there
    // shows it selected.
    int row = -1;
    // The row is looked up by contact and record, so the test does not depend on where this hit
    // stands in the list.
    for (int i = 0; i < results_->rowCount(); ++i)
        if (results_->hit(i).contact == kContact && results_->hit(i).record == 1) row = i;
    ASSERT_GE(row, 0);
    QString contact;
    unsigned int record = 0;
    QObject::connect(&window, &KivHistoryWindow::openMessageWanted,
                     [&](const QString& c, unsigned int r) {
                         contact = c;
                         record = r;
                     });
    QTreeView& view = window.searchPanel()->resultsView();
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the view itself.
    const QRect cell = view.visualRect(results_->index(row, KivSearchResultsModel::TextColumn));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(contact, kContact);
    EXPECT_EQ(record, 1u);
    // The click only makes the window emit its request; the test then opens the message itself, as
    // the receiver of the signal.
    ASSERT_TRUE(controller->selectMessage(record));
    EXPECT_EQ(controller->messagePane()->toPlainText(), "Привет, всё хорошо. Приеду в пятницу.");
    // The message was selected through the controller, so this checks that the choice also reaches
    // the selection of the list view.
    const QModelIndexList selected = window.rowsView().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].data(KivTableDataSource::TextRole).toString(),
              "Привет, всё хорошо. Приеду в пятницу.");
}

TEST_F(HistoryWindowTest, SelectingRowsInTheListShowsThemInThePane) {
    auto controller = openFor("carol@kiv.test");
    // No results model is passed: the list and the pane have to work without the search.
    KivHistoryWindow window(*controller, language_, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QListView& rows = window.rowsView();
    ASSERT_EQ(rows.model()->rowCount(), 2);
    const QRect second = rows.visualRect(rows.model()->index(1, 0));
    // The click travels from the view to the controller's selection and from there to the pane,
    // and both ends are checked.
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(controller->selectedRows(), QList<int>{1});
    EXPECT_EQ(controller->messagePane()->toPlainText(),
              controller->shownDataSource().briefTextForIndex(1));
}

}  // namespace
