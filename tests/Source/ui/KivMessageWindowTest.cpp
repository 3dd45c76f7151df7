// The message window's widgets: the send keys and pasting of the message
// input, clicks on the tab strip, the wake-up shake, and a picture of the
// tabbed window with several conversations for review
// (screenshots/message-window.png under the build tree).
#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "ConversationSet.h"
#include "KivConversationView.h"
#include "KivMessageImTextView.h"
#include "KivMessageWindow.h"
#include "KivMessageWindowController.h"
#include "KivTabViewWidget.h"
#include "KivTestWait.h"

namespace {

using namespace std::chrono_literals;

// One key press of a case: Return, Shift+Return, Ctrl+Return, Alt+S or a
// letter, and the pause after it.
struct Press {
    char key;  // 'R' Return, 'S' Shift+Return, 'C' Ctrl+Return, 'A' Alt+S, else the letter
    int pauseMs = 0;
};

// The four flags are copied into the matching message settings before the first key is pressed. In
// the expected text both kinds of line break are written as a newline.
struct KeyCase {
    const char* name;
    bool enterSends;
    bool doubleEnterSends;
    bool ctrlEnterSends;
    bool altSSends;
    std::vector<Press> presses;
    int sends;
    const char* text;  // what the input holds afterwards
};

class SendKeys : public ::testing::TestWithParam<KeyCase> {};

// The input only signals a wish to send and does not clear itself, so after a send the text is
// still there to be compared.
TEST_P(SendKeys, PressesGiveSendsAndLineBreaks) {
    const KeyCase& c = GetParam();
    KivMessageImTextView input;
    KivMessagesSettings options;
    options.msUseEnterToSend = c.enterSends;
    options.msUseEnterEnterToSend = c.doubleEnterSends;
    options.msUseCommandEnterToSend = c.ctrlEnterSends;
    options.msUseCommandSToSend = c.altSSends;
    input.setMessagesSettings(options);
    input.show();
    // A spy counts only what is emitted after it has been created, so it has to exist before the
    // first key press.
    QSignalSpy sends(&input, &KivMessageImTextView::sendRequested);
    for (const Press& p : c.presses) {
        switch (p.key) {
            case 'R':
                QTest::keyClick(&input, Qt::Key_Return);
                break;
            case 'S':
                QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
                break;
            case 'C':
                QTest::keyClick(&input, Qt::Key_Return, Qt::ControlModifier);
                break;
            case 'A':
                QTest::keyClick(&input, Qt::Key_S, Qt::AltModifier);
                break;
            default:
                QTest::keyClick(&input, p.key);
        }
        if (p.pauseMs) kivtest::processEventsFor(std::chrono::milliseconds(p.pauseMs));
    }
    kivtest::processEventsFor(50ms);
    EXPECT_EQ(sends.count(), c.sends);
    // A break can be stored as a line separator or as a new paragraph. Both are compared as a
    // newline, so a case need not say which one it expects.
    EXPECT_EQ(input.toPlainText().replace(QChar::LineSeparator, u'\n'), QString(c.text));
}

// When a double Return sends, the first Return is held back to see whether another follows. A
// second one after 100 ms sends, and no break is left in the text; with 500 ms between them each
// becomes a break, giving "a\n\n". A Shift+Return during the hold adds nothing of its own, so just
// one break remains. The trailing 500 ms pauses let a held Return be written before the text is
// read.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendKeys,
    ::testing::Values(
        KeyCase{"CtrlReturnSends", false, false, true, true, {{'a'}, {'C'}}, 1, "a"},
        KeyCase{"CtrlReturnOff", false, false, false, true, {{'a'}, {'C'}}, 0, "a"},
        KeyCase{"AltSSends", false, false, true, true, {{'a'}, {'A'}}, 1, "a"},
        KeyCase{"AltSOffTypes", false, false, true, false, {{'a'}, {'A'}}, 0, "as"},
        KeyCase{"ReturnBreaksLine", false, false, true, true, {{'a'}, {'R'}, {'b'}}, 0, "a\nb"},
        KeyCase{"ReturnSends", true, false, true, true, {{'a'}, {'R'}}, 1, "a"},
        KeyCase{"ShiftReturnBreaksEvenWhenReturnSends",
                true,
                false,
                true,
                true,
                {{'a'}, {'S'}},
                0,
                "a\n"},
        KeyCase{"DoubleReturnSends", false, true, true, true, {{'a'}, {'R', 100}, {'R'}}, 1, "a"},
        KeyCase{"ReturnsApartBreakTwice",
                false,
                true,
                true,
                true,
                {{'a'}, {'R', 500}, {'R', 500}},
                0,
                "a\n\n"},
        KeyCase{"ShiftReturnSwallowedWhileHeld",
                false,
                true,
                true,
                true,
                {{'a'}, {'R'}, {'S', 500}},
                0,
                "a\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes the protected paste handler callable, so the test can hand over its data directly and
// needs no clipboard.
struct PasteInput : KivMessageImTextView {
    using KivMessageImTextView::insertFromMimeData;
};

// The rich paste must keep bold text and the wording of links while dropping the picture and the
// script address. The plain paste then goes in at the cursor left by the first one.
TEST(MessageInput, PasteKeepsTextAndFormatsButNoPictures) {
    PasteInput input;
    QTextCharFormat typing;
    typing.setForeground(Qt::darkGreen);
    input.setCurrentCharFormat(typing);
    QMimeData rich;
    rich.setHtml(
        "<b>bold</b> <img src=\"file:///etc/passwd\"> <a href=\"javascript:x()\">x</a>"
        " <a href=\"https://kiv.test/\">site</a>");
    input.insertFromMimeData(&rich);
    // Dropping the picture leaves extra spaces, which simplified reduces to one. The "x" stays as
    // text even though its link address must be gone.
    EXPECT_EQ(input.toPlainText().simplified(), "bold x site");
    bool sawBold = false, sawPicture = false, sawUnsafeLink = false;
    // Each fragment is a run of text with one format, so going through the fragments of every
    // block sees every format in the document. The flags collect what was found in any of them.
    for (QTextBlock b = input.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            sawBold |= f.fontWeight() == QFont::Bold;
            sawPicture |= f.isImageFormat();
            sawUnsafeLink |= f.anchorHref().startsWith("javascript");
        }
    EXPECT_TRUE(sawBold);
    EXPECT_FALSE(sawPicture);
    EXPECT_FALSE(sawUnsafeLink);
    // The typing style stays as it was.
    EXPECT_EQ(input.currentCharFormat().foreground().color(), QColor(Qt::darkGreen));

    QMimeData plain;
    plain.setText(" and plain");
    input.insertFromMimeData(&plain);
    EXPECT_TRUE(input.toPlainText().endsWith("site and plain"));
}

// The members are built in the order they are declared: the conversations, then the controller,
// then the window that is given the controller. They are destroyed in reverse, so the window goes
// before what it displays.
struct TabbedWindow {
    TabbedWindow()
        : conversations(5, {"Bob", "Alice Longname-Smith", "Echo", "Carol", "Dave"}),
          controller(true),
          window(controller) {
        window.resize(560, 460);
        window.show();
        for (int i = 0; i < 5; ++i) window.setContent(conversations[i]);
    }
    kivtest::ConversationSet conversations;
    KivMessageWindowController controller;
    KivMessageWindow window;
};

// Real mouse clicks are placed from the strip's own arrangement, so the test follows the tab
// widths and does not fix them in advance.
TEST(MessageWindow, TabClicksSelectAndClose) {
    TabbedWindow w;
    kivtest::processEventsFor(100ms);
    KivTabView& tabs = *w.controller.tabView();
    ASSERT_EQ(tabs.count(), 5);
    // Each entry pairs an item with the x position of its left edge. Clicking 10 to the right of
    // that edge lands on the tab's body.
    const auto placed = tabs.arrangeItems();
    ASSERT_GE(placed.size(), 2u);
    KivTabViewItem* first = placed[0].first;
    QTest::mouseClick(w.window.tabStrip(), Qt::LeftButton, {}, QPoint(placed[0].second + 10, 12));
    EXPECT_EQ(tabs.selectedItem(), first);
    EXPECT_EQ(w.window.windowTitle(), first->title() + " - ");
    // The cross at the tab's right end closes it (and the item goes with it).
    KivMessageWindowContentController& firstContent = first->content();
    // The cross is reached from the tab's right edge, 9 pixels inwards: a tab that starts at 0 and
    // is 120 wide would be clicked at x 111.
    QTest::mouseClick(w.window.tabStrip(), Qt::LeftButton, {},
                      QPoint(placed[0].second + first->minWidth() - 9, 12));
    EXPECT_EQ(tabs.count(), 4);
    EXPECT_EQ(tabs.itemWithContent(firstContent), nullptr);
}

// The wake-up is sent to the conversation and not to the window, so the case also covers the way
// from one to the other. The shake must have begun when receiveBuzz returns and must end by itself
// within five seconds, leaving the window exactly where it was.
TEST(MessageWindow, WakeUpShakesTheWindowAndPutsItBack) {
    TabbedWindow w;
    kivtest::processEventsFor(100ms);
    KivMessageWindowContentController& shown = *w.controller.content();
    const QPoint before = w.window.pos();
    shown.receiveBuzz();
    EXPECT_TRUE(w.window.shaking());
    ASSERT_TRUE(kivtest::waitUntil([&] { return !w.window.shaking(); }, 5s));
    EXPECT_EQ(w.window.pos(), before);
}

// One conversation gets messages in both directions and a status text, while another receives a
// wake-up, so the picture shows tabs in different states. As with the other screenshots, only the
// saving is checked.
TEST(MessageWindow, Screenshot) {
    TabbedWindow w;
    w.conversations[4].updateHistory("Are we still on for tonight?", nullptr, 0, 0, {}, {}, false);
    w.conversations[4].updateHistory("Yes, at eight.", nullptr, 0, 1, {}, {}, false);
    w.conversations[4].setImWindowText("See you there");
    w.conversations[2].receiveBuzz();
    w.window.setHistoryText("History");
    kivtest::processEventsFor(300ms);
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(w.window.grab().save(dir + "/message-window.png"));
    std::printf("screenshot: %s\n", qPrintable(dir + "/message-window.png"));
}

}  // namespace
