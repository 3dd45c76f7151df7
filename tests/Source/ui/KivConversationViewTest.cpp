// The conversation pane on a virtual X display: what it shows of its
// controller, and a screenshot with every kind of entry for review
// (screenshots/conversation.png beside the test program).
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "KivConversationView.h"
#include "KivSmilePicture.h"
#include "KivTestWait.h"
#include "KivXvfbDisplay.h"

namespace {

using namespace std::chrono_literals;
using ConversationView = kivtest::ConversationFixture;
using Direction = KivConversationDocument::Direction;

// Yesterday's message goes into the history store first, because loadLastMessagesToHistoryWindow
// can only bring in what is already stored. The remaining entries then go straight to the
// controller, so the pane ends up with loaded and live messages in one document.
void fillWithEveryKindOfEntry(KivMessageWindowContentController& c, KivHistory& history) {
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    history.addMessage(QString(), "Yesterday's question: lunch tomorrow?", QString(), nullptr, 0,
                       QColor(), 1, yesterday);
    KivMessagesSettings options;
    c.setMessagesSettings(options);
    c.loadLastMessagesToHistoryWindow();
    c.updateHistory("Sure! The menu is at https://kiv.test/menu, see you.", nullptr, 0,
                    Direction::Incoming, {}, {}, false);
    c.updateHistory("Great <SMILE>id=426 alt=':Улыбаюсь:'</SMILE>", nullptr, 0, Direction::Outgoing,
                    {}, {}, false);
    c.updateHistory("SMS text from the phone", "79001234567", 0x800, Direction::Incoming, false);
    c.updateHistory("Delivered", "79001234567", 0x2000, Direction::Incoming, false);
    c.updateHistory("The message was not delivered.", nullptr, 0, Direction::Service, {}, {},
                    false);
    // The last incoming message gives the view its background.
    QTextDocument rich;
    // The styled text is built in a local document and handed over by pointer. It has to stay
    // alive until the updateHistory call below has returned, and it is gone when this function
    // ends.
    QTextCursor cursor(&rich);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(120, 40, 160));
    cursor.insertText("Rich text ", bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText("with a smiley <SMILE>id=200 alt=':Ангелочек:'</SMILE> and a background",
                      italic);
    c.updateHistory("Rich text", &rich, 0x80, Direction::Incoming, QColor(255, 245, 230),
                    QDateTime::currentDateTime(), false);
    c.updateHistory(" ", nullptr, 0x400, Direction::Incoming, {}, {}, false);
}

// The entries are added after the view is shown, so the status line and the background are checked
// as updates of a live view and not just as its starting state.
TEST_F(ConversationView, ShowsTheControllersDocumentsAndStatus) {
    KivConversationView view(*controller_);
    view.resize(520, 640);
    view.show();
    // These compare pointers, not text: the view must show the controller's own documents. With a
    // copy, a later updateHistory on the controller would not appear in the view.
    EXPECT_EQ(view.conversation()->document(), controller_->conversationDocument());
    EXPECT_EQ(view.input()->document(), controller_->inputDocument());
    EXPECT_FALSE(controller_->isHidden());

    fillWithEveryKindOfEntry(*controller_, *history_);
    // The status label is found by its text among the visible labels, so the test needs no object
    // name and still fails if the right text sits in a hidden label.
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
        return l->isVisible() && l->text() == controller_->statusLine();
    }));
    EXPECT_EQ(view.conversation()->palette().color(QPalette::Base),
              controller_->conversationBackground());
    view.hide();
    EXPECT_TRUE(controller_->isHidden());
}

// The case passes once the picture has been written. Its contents are compared with nothing and
// are left to a person to look at.
TEST_F(ConversationView, Screenshot) {
    KivConversationView view(*controller_);
    view.resize(520, 700);
    view.show();
    fillWithEveryKindOfEntry(*controller_, *history_);
    controller_->setImWindowText("Typing a reply…");
    // Pending layout and paint events are handled before the grab, so the picture includes the
    // entries and the typing notice that were just added.
    kivtest::processEventsFor(300ms);
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    // mkpath also succeeds when the folder already exists, so repeated runs work and simply
    // replace the picture.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QImage shot = view.grab().toImage();
    ASSERT_TRUE(shot.save(dir + "/conversation.png"));
    std::cout << "screenshot: " << (dir + "/conversation.png").toStdString() << "\n";
}

TEST_F(ConversationView, SmileySheet) {
    // Every page of the picker, one row each, pictures at twice their size.
    const auto& sets = smiles_.smillesSet();
    // A cell is the doubled picture plus a margin of 2 pixels on each side, which is where the 4
    // comes from. With a picture size of 20, for example, a cell would be 44 wide and the picture
    // in column 1 would cover x from 46 to 85.
    const int cell = 2 * KivSmilePicture::kSize + 4;
    QImage sheet(40 * cell, int(sets.size()) * cell, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int row = 0; row < sets.size(); ++row)
        for (int i = 0; i < sets[row].smiles().size(); ++i)
            painter.drawImage(QRect(i * cell + 2, row * cell + 2, cell - 4, cell - 4),
                              KivSmilePicture::frame(sets[row].smiles()[i]));
    // The painter lives until the end of the test, so it is ended by hand to finish all drawing on
    // the image before it is saved.
    painter.end();
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(sheet.save(dir + "/smileys.png"));
}

}  // namespace

// Runs the cases inside the event loop of a QApplication on a private X display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The display is declared before the QApplication and therefore destroyed after it, so the
    // application never outlives the X server it is connected to.
    KivXvfbDisplay display;
    if (!display.started()) {
        std::cerr << "no virtual display: " << display.error().toStdString() << "\n";
        return 1;
    }
    // The environment must be complete before the QApplication is constructed, because Qt chooses
    // its platform plugin and connects to the display there.
    display.exportDisplay();
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("KIV_STRICT_THREADS", "1");
    QApplication app(argc, argv);
    // Starts as a failure, so leaving the event loop without having run the cases cannot look like
    // a pass.
    int result = 1;
    // The zero timer fires once exec is running. RUN_ALL_TESTS then blocks inside this handler,
    // and app.exit ends the loop after the last case.
    QTimer::singleShot(0, &app, [&] {
        result = RUN_ALL_TESTS();
        app.exit(result);
    });
    app.exec();
    return result;
}
