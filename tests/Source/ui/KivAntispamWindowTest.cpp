// The spam history window's widgets on the controller: rows, the buttons
// that follow the selection, deleting from the button, and a picture for
// review (under the build tree).
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "KivAlertPresenter.h"
#include "KivAntispamWindow.h"
#include "KivAntispamWindowController.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivSmilesSetController.h"
#include "KivTestWait.h"

using namespace std::chrono_literals;

namespace {

// Answers inside present() with {0, false} and shows nothing, so a click that raises a question
// has its answer before click() returns and the test can check the result on the next line.
class YesAlerts : public KivAlertPresenter {
  public:
    void present(const KivAlert&, std::function<void(const KivAlertAnswer&)> done) override {
        done({0, false});
    }
};

// Window and controller get their texts from this table. A number that is not listed comes out as
// itself, 700 as "#700", which makes a missing entry easy to spot in the picture.
QString text(uint16_t number) {
    static const QHash<uint16_t, QString> texts = {{760, "Spam history"},
                                                   {530, "Find:"},
                                                   {531, "Up"},
                                                   {532, "Down"},
                                                   {533, "Match case"},
                                                   {534, "Find"},
                                                   {19, "Add contact"},
                                                   {24, "Details"},
                                                   {12, "Report spam"},
                                                   {524, "Delete"},
                                                   {525, "Delete all"},
                                                   {529, "Copy"},
                                                   {761, "Antispam settings"},
                                                   {764, "How strangers' messages are handled"},
                                                   {661, "SMS"}};
    return texts.value(number, QStringLiteral("#%1").arg(number));
}

// Compares the whole title, so "Delete" does not find "Delete all". The result is null when no
// button carries the title; a title changed in text() has to be changed in the lookups too.
QPushButton* button(QWidget& window, const QString& title) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

// Follows one list through selection, single deletion and complete deletion. The three messages
// are two days, one hour and one minute old, so the SMS is the middle one by age and stays at row
// 1 whether the list runs from old to new or the other way round.
TEST(AntispamWindow, RowsButtonsAndDelete) {
    QTemporaryDir dir;
    KivDataRoot root(dir.path());
    KivHistory history(root, KivHistory::spamFile("ann@kiv.test"));
    const QDateTime now = QDateTime::currentDateTime();
    history.addMessage("shop@kiv.test", "Cheap watches, <b>today only</b>!", {}, nullptr, 0,
                       QColor(), 0, now.addDays(-2));
    // This message has a phone number in place of an address, which is what the disabled buttons
    // below depend on.
    history.addMessage({}, "You won a prize, call back", "79001234567", nullptr, 0x800, QColor(), 0,
                       now.addSecs(-3600));
    history.addMessage("stranger@kiv.test", "Hi, do we know each other?", {}, nullptr, 0, QColor(),
                       0, now.addSecs(-60));
    KivSmilesSetController smiles;
    YesAlerts alerts;
    KivAntispamWindowController::Hooks hooks;
    // The hook hands out a pointer to the local history, which is declared before the controller
    // and so outlives it.
    hooks.spamHistory = [&] { return &history; };
    hooks.connected = [] { return true; };
    KivAntispamWindowController controller(smiles, alerts, text, hooks);
    KivAntispamWindow window(controller, text);
    // The messages were added before the controller existed; this call brings them into the rows
    // counted below.
    controller.readHistory();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.rowsView().model()->rowCount(), 3);
    // Checked before the test selects a row, so it covers the state that reading the history
    // leaves behind.
    EXPECT_TRUE(button(window, "Add contact")->isEnabled());
    window.rowsView().selectionModel()->select(window.rowsView().model()->index(1, 0),
                                               QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(controller.selection(), QList<int>{1});
    EXPECT_FALSE(button(window, "Add contact")->isEnabled());  // an SMS row
    EXPECT_FALSE(button(window, "Details")->isEnabled());
    EXPECT_TRUE(button(window, "Delete")->isEnabled());

    // Gives the changed selection and buttons time to be painted before the window is grabbed.
    kivtest::processEventsFor(200ms);
    const QString shots = QStringLiteral(KIV_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const QString path = QDir(shots).filePath("antispam.png");
    EXPECT_TRUE(window.grab().save(path));
    std::printf("screenshot: %s\n", qPrintable(path));

    // Row 1 is still selected here, so one of the three records goes.
    button(window, "Delete")->click();
    EXPECT_EQ(window.rowsView().model()->rowCount(), 2);
    // Counting the records as well shows that the message left the history itself and not just the
    // list.
    EXPECT_EQ(history.recordCount(), 2);
    button(window, "Delete all")->click();
    EXPECT_EQ(window.rowsView().model()->rowCount(), 0);
    // With no row left there is nothing to report, so the button has to go off by itself.
    EXPECT_FALSE(button(window, "Report spam")->isEnabled());
}

}  // namespace
