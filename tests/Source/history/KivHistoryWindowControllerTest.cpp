// The history browser over a real history file.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "HistoryBrowserFixture.h"
#include "KivHistoryHtmlExport.h"

namespace {

using List = KivHistoryWindowController;

// Three messages, the middle one sent and the outer two received, are read in both orders. The
// fixture's open() takes the order option, and each pass builds a fresh browser over the same
// stored file.
TEST_F(HistoryBrowserFixture, ListsShareRowsAndOrderFollowsTheOption) {
    addAt("first in", 0, 100);
    addAt("first out", 1, 200);
    addAt("second in", 0, 300);
    for (bool newestFirst : {false, true}) {
        auto browser = open(newestFirst);
        const QStringList all = newestFirst ? QStringList{"second in", "first out", "first in"}
                                            : QStringList{"first in", "first out", "second in"};
        EXPECT_EQ(texts(browser->dataSource(List::AllMessages)), all);
        EXPECT_EQ(texts(browser->dataSource(List::SentMessages)), QStringList{"first out"});
        EXPECT_EQ(browser->dataSource(List::ReceivedMessages).rowCount(), 2);
        // The sent message is the middle of three, so it is row 1 of the full list in either
        // order. Comparing the pointers shows that the lists share one row object and do not hold
        // equal copies.
        EXPECT_EQ(browser->dataSource(List::SentMessages).row(0).get(),
                  browser->dataSource(List::AllMessages).row(1).get());
        // The first row is selected and shown.
        EXPECT_EQ(browser->selectedRows(), QList<int>{0});
        EXPECT_EQ(browser->messagePane()->toPlainText(), all.first());
        EXPECT_TRUE(browser->buttonsEnabled());
    }
}

TEST_F(HistoryBrowserFixture, TitleSendersAndDateTexts) {
    // One instant serves both the stored times and the expected texts, so a minute or a day that
    // ends during the test cannot make them disagree.
    const QDateTime now = QDateTime::currentDateTime();
    addAt("today", 0, now.toSecsSinceEpoch());
    addAt("yesterday", 1, now.addDays(-1).toSecsSinceEpoch());
    // This message carries a phone number and the time 5, seconds after the epoch and older than
    // the other two. It is still expected at row 2, because rows follow the order of adding and
    // not the time.
    ASSERT_TRUE(history_->addMessage(nullptr, "sms", "79001234567", nullptr, 0x800, -1, 1, 5));
    auto browser = open();
    // The day is fixed first and the history read again after it, so the rows are built against
    // the day of `now`. A message of that day then shows the time alone, and yesterday's shows its
    // date too.
    browser->setToday(now.date());
    browser->readHistory();
    EXPECT_EQ(browser->title(), "Bob (bob@kiv.test) history");
    auto& all = browser->dataSource(List::AllMessages);
    ASSERT_EQ(all.rowCount(), 3);
    EXPECT_EQ(all.row(0)->briefHeaderDate(), now.toString("HH:mm"));
    EXPECT_EQ(all.row(0)->briefHeaderNick(), "Bob");
    EXPECT_EQ(all.row(1)->briefHeaderDate(), now.addDays(-1).toString("dd.MM.yyyy HH:mm"));
    EXPECT_EQ(all.row(1)->briefHeaderNick(), "Ann");
    EXPECT_EQ(all.row(2)->briefHeaderNick(), "SMS to +79001234567");
    EXPECT_EQ(all.briefCopyHeaderForIndex(1),
              "Ann (" + now.addDays(-1).toString("dd.MM.yyyy HH:mm") + ")");

    // A contact with an alias but no e-mail address gets the word "phone" where the title
    // otherwise shows the address.
    KivContactData phoneOnly;
    phoneOnly.setAlias("Phone friend");
    KivHistoryWindowController phoneBrowser(phoneOnly, *history_, "Ann", {}, language_, smiles_,
                                            alerts_);
    EXPECT_EQ(phoneBrowser.title(), "Phone friend (phone) history");
}

struct SearchCase {
    const char* name;
    QList<int> selection;  // before the search
    bool down;
    bool caseSensitive;
    const char* text;
    int found;  // -1: the not-found alert
};

class HistorySearchTest : public HistoryBrowserFixture,
                          public ::testing::WithParamInterface<SearchCase> {};

// The outcome is checked in two ways: a hit moves the selection to the found row and raises no
// alert, while a miss returns false and raises exactly one.
TEST_P(HistorySearchTest, FindsFromTheSelectionInItsDirection) {
    // These become rows 0 to 3. Row 1 matches "apple" only when case is ignored, so a
    // case-sensitive search down from row 0 passes over it and stops at row 3.
    for (const char* text : {"apple", "Apple pie", "banana", "apple tart"}) add(text, 0);
    auto browser = open();
    const SearchCase& c = GetParam();
    // The browser opens with row 0 selected, so an empty selection has to be set too, or the cases
    // with nothing selected would start from row 0.
    browser->setSelection(c.selection);
    const bool found = browser->search(c.text, c.down, c.caseSensitive);
    EXPECT_EQ(found, c.found >= 0);
    if (c.found >= 0) {
        EXPECT_EQ(browser->selectedRows(), QList<int>{c.found});
        EXPECT_TRUE(alerts_.shown.empty());
    } else {
        ASSERT_EQ(alerts_.shown.size(), 1u);
        EXPECT_EQ(alerts_.shown[0].alert.text, "The text was not found.");
    }
}

// A selected row is not searched itself, and the search does not wrap: down from row 3 finds
// nothing although row 0 matches. With nothing selected the starting end row is searched too,
// which gives row 3 going up and row 0 going down.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistorySearchTest,
    ::testing::Values(
        SearchCase{"DownFromSelectionSkipsIt", {0}, true, false, "apple", 1},
        SearchCase{"DownCaseSensitive", {0}, true, true, "apple", 3},
        SearchCase{"DownFromLastRowFindsNothing", {3}, true, false, "apple", -1},
        SearchCase{"UpWithNothingSelectedStartsAtLastRow", {}, false, false, "apple", 3},
        SearchCase{"UpFromSelection", {3}, false, false, "apple", 1},
        SearchCase{"UpFromFirstRowFindsNothing", {0}, false, false, "banana", -1},
        SearchCase{"DownWithNothingSelectedStartsAtFirstRow", {}, true, false, "apple", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryBrowserFixture, DeleteInReceivedListThenDeleteAgainHitsTheRightMessages) {
    // Even numbers are received and odd ones sent, so rows of the received list and record numbers
    // differ: its rows 0 and 1 are m0 and m2, which are records 0 and 2.
    for (int i = 0; i < 6; ++i) addAt(QString("m%1").arg(i), i % 2, 100 + i);
    auto browser = open();
    browser->setShownList(List::ReceivedMessages);
    ASSERT_EQ(texts(browser->shownDataSource()), (QStringList{"m0", "m2", "m4"}));
    browser->setSelection({0, 1});
    browser->deletePressed();
    ASSERT_EQ(alerts_.shown.size(), 1u);
    // The deletion waits for the answer to the alert. Button 0 confirms it; button 1 would leave
    // the history alone.
    alerts_.press(0);
    EXPECT_EQ(storedTexts(), (QStringList{"m1", "m3", "m4", "m5"}));
    EXPECT_EQ(texts(browser->dataSource(List::AllMessages)), (QStringList{"m1", "m3", "m4", "m5"}));
    // The records were renumbered: the next delete must name the new numbers.
    browser->setShownList(List::AllMessages);
    // The records are now m1, m3, m4, m5, numbered 0 to 3. Rows 2 and 3 are m4 and m5, which were
    // records 4 and 5 before the first delete. This call also deletes without asking.
    browser->setSelection({2, 3});
    browser->deleteSelectedRows();
    EXPECT_EQ(storedTexts(), (QStringList{"m1", "m3"}));
    browser->setSelection({0});
    browser->deleteSelectedRows();
    EXPECT_EQ(storedTexts(), QStringList{"m3"});
    EXPECT_EQ(texts(browser->dataSource(List::AllMessages)), QStringList{"m3"});
}

TEST_F(HistoryBrowserFixture, DeleteAnsweredNoKeepsEverything) {
    add("keep", 0);
    auto browser = open();
    // No selection is set here: the row selected on opening is the one the alert asks about.
    browser->deletePressed();
    alerts_.press(1);
    EXPECT_EQ(storedTexts(), QStringList{"keep"});
}

TEST_F(HistoryBrowserFixture, DeleteAllFromSentListClearsReceivedToo) {
    add("in", 0);
    add("out", 1);
    auto browser = open();
    // Deleting all works on the whole history, so the list on view does not limit it: the received
    // message goes as well.
    browser->setShownList(List::SentMessages);
    bool cleared = false;
    QObject::connect(browser.get(), &KivHistoryWindowController::historyCleared,
                     [&] { cleared = true; });
    browser->deleteAllPressed();
    alerts_.press(0);
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(history_->readAllMessages().isEmpty());
    for (auto list : {List::AllMessages, List::ReceivedMessages, List::SentMessages})
        EXPECT_EQ(browser->dataSource(list).rowCount(), 0);
    EXPECT_TRUE(browser->messagePane()->isEmpty());
    EXPECT_FALSE(browser->buttonsEnabled());
}

TEST_F(HistoryBrowserFixture, LongHistoryIsReadInStepsAndWholeWhenNeeded) {
    // Two full steps and a rest of 7, so the last read is a partial one.
    const int total = KivHistoryWindowController::kReadStep * 2 + 7;
    for (int i = 0; i < total; ++i) addAt(QString("n%1").arg(i), 0, 1000 + i);
    auto browser = open(true);
    auto& all = browser->dataSource(List::AllMessages);
    EXPECT_EQ(all.rowCount(), KivHistoryWindowController::kReadStep);
    EXPECT_EQ(all.row(0)->briefText(), QString("n%1").arg(total - 1));
    EXPECT_TRUE(all.canFetchMore({}));
    // Opening the oldest message reads as far as it.
    ASSERT_TRUE(browser->selectMessage(0));
    // Newest comes first here, so record 0 sits in the very last row, total - 1. Reaching it takes
    // every remaining step.
    EXPECT_EQ(all.rowCount(), total);
    EXPECT_EQ(browser->selectedRows(), QList<int>{total - 1});
    EXPECT_EQ(browser->messagePane()->toPlainText(), "n0");
    // Records run from 0 to total - 1, so this number is one past the end and is refused.
    EXPECT_FALSE(browser->selectMessage(unsigned(total)));
}

TEST_F(HistoryBrowserFixture, CopyAndSendJoinHeaderAndText) {
    addAt("one", 0, 100);
    addAt("two\nlines", 1, 200);
    auto browser = open();
    // Both messages date from about the start of 1970, so with this day set their headers carry
    // the full date.
    browser->setToday(QDate(2000, 1, 1));
    browser->readHistory();
    // The rows are given backwards, yet the text comes out in row order, with "one" first. The
    // line break inside the second message is kept as it is.
    browser->setSelection({1, 0});
    const QString expected =
        "Bob (" + QDateTime::fromSecsSinceEpoch(100).toString("dd.MM.yyyy HH:mm") +
        ")\none\nAnn (" + QDateTime::fromSecsSinceEpoch(200).toString("dd.MM.yyyy HH:mm") +
        ")\ntwo\nlines\n";
    browser->copyPressed();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    QString sent;
    QObject::connect(browser.get(), &KivHistoryWindowController::sendTextWanted,
                     [&](const QString& text) { sent = text; });
    browser->sendPressed();
    EXPECT_EQ(sent, expected);
}

TEST_F(HistoryBrowserFixture, ExportShowsMarkupAsText) {
    // The text holds the five characters that HTML needs escaped, < > " & and ', plus a line break
    // that has to become a BR element.
    add("<script>alert(\"x\")</script> & 'q'\nnext line", 0);
    // The contact's name is written into the page as well, so it gets markup of its own to be
    // escaped.
    contact_.setAlias("<b>Bob</b>");
    auto browser = open();
    const QString path = dir_.path() + "/out.html";
    ASSERT_TRUE(browser->saveRows(path, true));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<b>Bob"));
    EXPECT_TRUE(
        html.contains("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; "
                      "&#39;q&#39;<BR/>next line"))
        << html.toStdString();
    EXPECT_TRUE(html.contains("&lt;b&gt;Bob&lt;/b&gt;"));
    EXPECT_TRUE(html.contains("<FONT class=\"headerin\">"));
    // The closing tags at the very end show that the page was written to its end.
    EXPECT_TRUE(html.endsWith("</table></body></html>\n"));
}

TEST_F(HistoryBrowserFixture, FailedExportShowsTheAlertAndKeepsTheLists) {
    add("x", 0);
    auto browser = open();
    // The parent directory does not exist, so the file cannot be created.
    EXPECT_FALSE(browser->saveRows(dir_.path() + "/missing/dir/out.html", true));
    ASSERT_EQ(alerts_.shown.size(), 1u);
    EXPECT_EQ(alerts_.shown[0].alert.style, KivAlert::Style::critical);
    EXPECT_EQ(browser->dataSource(List::AllMessages).rowCount(), 1);
}

TEST(HistoryExportName, DisplayNamesBecomeSafeFileNames) {
    // Leading dots are dropped, slashes and control characters become underscores, and a name with
    // nothing left becomes "history". For "../../etc/passwd" the first two dots go, leaving
    // "/../etc/passwd", and its slashes turn into "_.._etc_passwd". Dots further in and Cyrillic
    // letters stay.
    const std::pair<QString, QString> kCases[] = {
        {"Bob", "Bob"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..hidden", "hidden"},
        {"tab\there\nnew", "tab_here_new"},
        {"", "history"},
        {"...", "history"},
        {"Иван Петров", "Иван Петров"},
    };
    for (const auto& [name, safe] : kCases)
        EXPECT_EQ(KivHistoryHtmlExport::safeFileName(name), safe) << name.toStdString();
}

TEST_F(HistoryBrowserFixture, RowsPaneShowsTheMessageOnItsBackground) {
    add("plain", 0);
    auto browser = open();
    auto& all = browser->dataSource(List::AllMessages);
    // The row is added straight to the list with number 7 and its own colour, without a stored
    // message behind it. It becomes row 1, below "plain".
    all.addDataRow("d", "n", "coloured", false, QTextDocumentFragment::fromPlainText("coloured"), 7,
                   QColor(Qt::yellow));
    QColor shown;
    QObject::connect(&all, &KivTableDataSource::fullMessageShown,
                     [&](const QColor& colour) { shown = colour; });
    browser->setSelection({1});
    EXPECT_EQ(shown, QColor(Qt::yellow));
    EXPECT_EQ(browser->messagePane()->toPlainText(), "coloured");
    // Clearing the selection resets the background to white as well as emptying the pane, so no
    // colour is left over from the last message.
    browser->setSelection({});
    EXPECT_EQ(shown, QColor(Qt::white));
    EXPECT_TRUE(browser->messagePane()->isEmpty());
    KivTableDataSource::Row removed;
    // Removing a row returns the number it was added with, here 7, and hands the row out through
    // `removed`, which keeps it alive after it has left the list. An index outside the list gives
    // -1, and a row already taken out is no longer found by its object.
    EXPECT_EQ(all.deleteRowWithIndex(1, &removed), 7);
    EXPECT_EQ(removed->briefText(), "coloured");
    EXPECT_EQ(all.deleteRowWithIndex(5), -1);
    EXPECT_FALSE(all.deleteRowWithObjectNoRelease(removed.get()));
}

}  // namespace
