// The display side of a conversation: entries, typing indicator, last-message
// line, the input's look and the history file.
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "ConversationTestSupport.h"
#include "KivIncomingMessage.h"
#include "KivTestWait.h"
#include "KivTextTransforms.h"

namespace {

using namespace std::chrono_literals;
using Conversation = kivtest::ConversationFixture;
using Direction = KivConversationDocument::Direction;

// The text form of smiley 200. A view shows it as the picture angel_a.gif, or as its alt text when
// pictures are off or too many, while the history keeps the tag itself.
const QString kAngelTag = QStringLiteral("<SMILE>id=200 alt=':Ангелочек:'</SMILE>");

// Splits a view into lines. An entry takes three of them, header, body and an empty one, so entry
// n, counted from 0, has its header at 3n and its body at 3n + 1.
QStringList lines(const QTextDocument& document) {
    return kivtest::describe(document).split(u'\n');
}

// Reads the first fragment of the line only, so it must have text, and a colour change later in
// the line goes unnoticed.
QColor colorOfLine(const QTextDocument& document, int line) {
    return document.findBlockByNumber(line).begin().fragment().charFormat().foreground().color();
}

TEST_F(Conversation, EntriesHaveHeadersInTheirColoursAndAnEmptyLineBetween) {
    // One time is passed to all three entries, so the expected headers cannot differ from the
    // shown ones by a minute that passes during the test.
    const QDateTime today = QDateTime::currentDateTime();
    controller_->updateHistory("hello", nullptr, 0, Direction::Incoming, {}, today, true);
    controller_->updateHistory("hi Bob", nullptr, 0, Direction::Outgoing, {}, today, true);
    controller_->updateHistory("Not delivered", nullptr, 0, Direction::Service, {}, today, false);
    const QString time = today.toString("HH:mm");
    const QTextDocument& view = *controller_->conversationDocument();
    EXPECT_EQ(lines(view), QStringList({"Bob (" + time + "):", "hello", "", "Ann (" + time + "):",
                                        "hi Bob", "", "(" + time + "):", "Not delivered", ""}));
    // The headers are at 0, 3 and 6. Each direction has its own header colour, while the body of a
    // plain message stays black.
    EXPECT_EQ(colorOfLine(view, 0), QColor(Qt::red));
    EXPECT_EQ(colorOfLine(view, 3), QColor(Qt::blue));
    EXPECT_EQ(colorOfLine(view, 6), KivConversationDocument::captionColor(Direction::Service));
    EXPECT_EQ(colorOfLine(view, 1), QColor(Qt::black));
}

// The calendar day decides, not the number of hours. At 00:30 on 5 March, a message from 23:59 is
// only 31 minutes old but shows its date. The current time is a parameter, so the test does not
// depend on the clock.
TEST(ConversationHeader, EarlierDaysShowTheDate) {
    const QDateTime now(QDate(2026, 3, 5), QTime(0, 30));
    struct Case {
        QDateTime date;
        const char* expected;
    };
    const Case kCases[] = {{QDateTime(QDate(2026, 3, 5), QTime(0, 10)), "00:10"},
                           {QDateTime(QDate(2026, 3, 4), QTime(23, 59)), "04.03.26 23:59"},
                           {QDateTime(QDate(2025, 12, 31), QTime(9, 5)), "31.12.25 09:05"}};
    for (const Case& c : kCases)
        EXPECT_EQ(KivConversationDocument::headerTime(c.date, now), c.expected);
}

TEST_F(Conversation, ATypingNoticeShowsOnlyTheIndicatorUntilItsTimeRunsOut) {
    // The stored message is an hour old, so the status line that returns later must take its time
    // from this message and not from the typing notice.
    const QDateTime received = QDateTime::currentDateTime().addSecs(-3600);
    history_->addMessage(QString(), "earlier", QString(), nullptr, 0, QColor(), 0, received);
    // Set before the notice arrives, so that the indicator runs out in 100 ms and the test stays
    // short.
    controller_->setTypingIndicatorTime(100ms);
    QSignalSpy indicator(controller_.get(),
                         &KivMessageWindowContentController::typingIndicatorChanged);

    // The 0x400 flag marks a typing notice. Its text is a single space and storing is asked for,
    // yet it must reach neither the document nor the file.
    controller_->updateHistory(" ", nullptr, 0x400, Direction::Incoming, {}, {}, true);
    EXPECT_TRUE(controller_->isTypingIndicatorShown());
    EXPECT_EQ(controller_->statusLine(), language_.string(659));
    EXPECT_TRUE(controller_->conversationDocument()->isEmpty());
    EXPECT_EQ(history_->readAllMessages().size(), 1);

    ASSERT_TRUE(kivtest::waitUntil([&] { return !controller_->isTypingIndicatorShown(); }, 5s));
    // Month names are consecutive language strings with January at 375, so March is 374 + 3 = 377.
    const QString expected =
        QStringLiteral("Last message: %1 %2 %3, %4")
            .arg(received.toString("dd"), language_.string(374 + received.date().month()),
                 received.toString("yyyy"), received.toString("HH:mm"));
    EXPECT_EQ(controller_->statusLine(), expected);
    // One signal for showing the indicator and one for hiding it.
    EXPECT_EQ(indicator.size(), 2);
}

TEST_F(Conversation, AMessageEndsTheTypingIndicatorAtOnce) {
    controller_->updateHistory(" ", nullptr, 0x400, Direction::Incoming, {}, {}, false);
    // An incoming message replaces the notice at once, without waiting for the timer.
    controller_->updateHistory("done", nullptr, 0, Direction::Incoming, {}, {}, false);
    EXPECT_FALSE(controller_->isTypingIndicatorShown());
    EXPECT_TRUE(controller_->statusLine().startsWith("Last message: "));
}

TEST_F(Conversation, TheIndicatorRunsOutAfterTheUsersOwnMessage) {
    controller_->setTypingIndicatorTime(100ms);
    controller_->updateHistory(" ", nullptr, 0x400, Direction::Incoming, {}, {}, false);
    // The user's own message says nothing about the peer's typing, so the indicator stays, and its
    // timer must still end it.
    controller_->updateHistory("mine", nullptr, 0, Direction::Outgoing, {}, {}, false);
    EXPECT_TRUE(controller_->isTypingIndicatorShown());
    EXPECT_TRUE(kivtest::waitUntil([&] { return !controller_->isTypingIndicatorShown(); }, 5s));
}

// One smiley more than the limit of 20. The oldest turns into its alt text at index 1, and the
// second, at index 4, is still a picture.
TEST_F(Conversation, OnlyTheNewestTwentySmileysStayPictures) {
    for (int i = 0; i < 21; ++i)
        controller_->updateHistory(kAngelTag, nullptr, 0, Direction::Incoming, {}, {}, false);
    const QTextDocument& view = *controller_->conversationDocument();
    EXPECT_EQ(KivTextTransforms::smileCount(view), 20);
    EXPECT_EQ(lines(view)[1], QStringLiteral(":Ангелочек:"));
    EXPECT_EQ(lines(view)[4], QStringLiteral("[angel_a.gif]"));
}

TEST_F(Conversation, AnimatedSmileysAnimateOnlyWhileShown) {
    controller_->updateHistory("<SMILE>id=300 alt='x'</SMILE>", nullptr, 0, Direction::Incoming, {},
                               {}, false);
    // Showing the view is not enough to animate: smiley 300 is a still picture, so there is
    // nothing to advance.
    controller_->setHidden(false);
    EXPECT_FALSE(controller_->conversation().isAnimating());  // a still picture

    // A smiley that arrives while the view is visible starts the animation by itself, without
    // another setHidden() call.
    controller_->updateHistory(kAngelTag, nullptr, 0, Direction::Incoming, {}, {}, false);
    ASSERT_TRUE(controller_->conversation().isAnimating());
    QTextDocument* view = controller_->conversationDocument();
    // A new frame replaces the image stored under the same name, so the picture is read now and
    // compared after the first framesAdvanced signal.
    const QImage before =
        view->resource(QTextDocument::ImageResource, QUrl("angel_a.gif")).value<QImage>();
    QSignalSpy frames(&controller_->conversation(), &KivConversationDocument::framesAdvanced);
    ASSERT_TRUE(frames.wait(2000));
    EXPECT_NE(view->resource(QTextDocument::ImageResource, QUrl("angel_a.gif")).value<QImage>(),
              before);

    // Hiding stops the animation although the smiley is still in the document.
    controller_->setHidden(true);
    EXPECT_FALSE(controller_->conversation().isAnimating());
}

TEST_F(Conversation, TextModeShowsAltTexts) {
    KivMessagesSettings options;
    options.msGraphicalSmiles = false;
    // The settings are handed over when the controller is made, so a changed option needs a new
    // controller.
    reopen(options);
    controller_->updateHistory("a" + kAngelTag, nullptr, 0, Direction::Incoming, {}, {}, false);
    EXPECT_EQ(lines(*controller_->conversationDocument())[1], QStringLiteral("a:Ангелочек:"));
}

TEST_F(Conversation, SmsReportsAreShownGreenAndNotStoredIncomingSmsAreStored) {
    // The 0x2000 flag marks a delivery report and 0x800 an SMS. The last argument asks for
    // storing, so only the second call adds a record.
    controller_->updateHistory("delivered", "79001234567", 0x2000, Direction::Incoming, false);
    controller_->updateHistory("sms text", "79001234567", 0x800, Direction::Incoming, true);
    const QTextDocument& view = *controller_->conversationDocument();
    const QStringList shown = lines(view);
    EXPECT_TRUE(shown[0].startsWith("SMS delivery ("));
    // The report's text has the service colour too, not just its header.
    EXPECT_EQ(colorOfLine(view, 1), KivConversationDocument::captionColor(Direction::Service));
    // The plus sign belongs to the header; the stored phone below has none.
    EXPECT_TRUE(shown[3].startsWith("SMS from +79001234567 ("));
    const auto stored = history_->readAllMessages();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].phone, "79001234567");
    EXPECT_EQ(stored[0].text, "sms text");
}

TEST_F(Conversation, IgnoreStyleShowsRichTextPlainInTheUsersOwnLook) {
    // The user's look is set first, because the message takes it over when it is added.
    controller_->changeFontColor(QColor(10, 120, 30));
    controller_->changeBackgroundColor(QColor(240, 240, 255));
    controller_->setIgnoreStyle(true);
    QTextDocument rich;
    QTextCharFormat loud;
    loud.setForeground(QColor(Qt::magenta));
    loud.setFontPointSize(30);
    QTextCursor(&rich).insertText("rich", loud);
    // The message brings magenta text, 30 points and a yellow background. None of them may reach
    // the view, but the file must keep them, so that turning the option off can bring the look
    // back.
    controller_->updateHistory("rich", &rich, 0x80, Direction::Incoming, QColor(Qt::yellow), {},
                               true);
    const QTextDocument& view = *controller_->conversationDocument();
    EXPECT_EQ(colorOfLine(view, 1), QColor(10, 120, 30));
    EXPECT_EQ(controller_->conversationBackground(), QColor(240, 240, 255));
    // What is stored is the message as it came.
    const auto stored = history_->readAllMessages();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].bgColor, QColor(Qt::yellow));
}

TEST_F(Conversation, RichTextKeepsItsLookAndColoursTheView) {
    QTextDocument rich;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The tag sits inside rich text, so it must be found there as well as in plain messages. The
    // picture replaces it in the view only.
    QTextCursor(&rich).insertText("Nice " + kAngelTag, bold);
    controller_->updateHistory("Nice", &rich, 0x80, Direction::Incoming, QColor(255, 245, 230), {},
                               true);
    const QTextDocument& view = *controller_->conversationDocument();
    EXPECT_EQ(lines(view)[1], "Nice [angel_a.gif]");
    EXPECT_EQ(view.findBlockByNumber(1).begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(controller_->conversationBackground(), QColor(255, 245, 230));
    const auto stored = history_->readAllMessages();
    ASSERT_EQ(stored.size(), 1);
    // The text argument "Nice" is not stored when a document is given; the RTF carries the
    // message.
    EXPECT_TRUE(stored[0].text.isNull());
    EXPECT_EQ(stored[0].rtf().toPlainText(), "Nice " + kAngelTag);
}

// For an incoming document, pictures are dropped and their text neighbours close up. A link whose
// address is a script loses the address but keeps its words, while a web link stays clickable.
TEST_F(Conversation, PeerTextNeverBringsPicturesObjectsOrUnsafeLinks) {
    QTextDocument rich;
    QTextCursor cursor(&rich);
    cursor.insertText("a");
    QTextImageFormat picture;
    picture.setName("file:///etc/passwd");
    cursor.insertImage(picture);
    // A picture named like a smiley's file is dropped too, since an incoming smiley has to come as
    // a tag.
    QTextImageFormat smileyLookalike;
    smileyLookalike.setName("angel_a.gif");
    cursor.insertImage(smileyLookalike);
    QTextCharFormat script;
    script.setAnchor(true);
    script.setAnchorHref("javascript:alert(1)");
    cursor.insertText("click", script);
    QTextCharFormat web;
    web.setAnchor(true);
    web.setAnchorHref("https://kiv.test/");
    cursor.insertText("web", web);
    controller_->updateHistory("aclickweb", &rich, 0x80, Direction::Incoming, {}, {}, false);

    const QTextDocument& view = *controller_->conversationDocument();
    // A picture that stayed would appear here as a name in brackets.
    EXPECT_EQ(lines(view)[1], "aclickweb");
    QStringList anchors;
    for (QTextBlock b = view.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                anchors << it.fragment().charFormat().anchorHref();
    EXPECT_EQ(anchors, QStringList{"https://kiv.test/"});
    // The document must not have loaded the file either, which a missing resource shows.
    EXPECT_TRUE(controller_->conversationDocument()
                    ->resource(QTextDocument::ImageResource, QUrl("file:///etc/passwd"))
                    .isNull());
}

// The counterpart for outgoing messages: the input holds smileys as pictures, put there by
// insertSmile, and dropping them would lose them from the user's own entry.
TEST_F(Conversation, TheUsersOwnSmileyPicturesStay) {
    QTextDocument own;
    QTextCursor cursor(&own);
    cursor.insertText("me ");
    KivTextTransforms::insertSmile(cursor, *smiles_.getSmileWithId("426"));
    controller_->updateHistory("me", &own, 0x80, Direction::Outgoing, {}, {}, false);
    EXPECT_EQ(lines(*controller_->conversationDocument())[1], "me [smile.gif]");
}

TEST_F(Conversation, PeerRtfWithAPictureAndAScriptLinkShowsOnlyItsText) {
    KivIncomingMessage m;
    m.email = "bob@kiv.test";
    m.flags = 0x80;
    m.text = "x";
    // The same rules when the peer sends RTF: a picture, a script link and an embedded object
    // stand between "a" and "b". The body must start with "a", which also shows that the RTF was
    // used and not the plain text "x".
    m.rtf =
        "{\\rtf1\\ansi a{\\pict\\pngblip 89504e47}"
        "{\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt click}}"
        "{\\object\\objemb{\\*\\objdata 0102}} b}";
    m.background = QColor(Qt::yellow);
    controller_->showIncoming(m, true);
    const QTextDocument& view = *controller_->conversationDocument();
    const QString body = lines(view)[1];
    // A bracket would mean that a picture was left, as describe() writes pictures that way.
    EXPECT_FALSE(body.contains('[')) << body.toStdString();
    EXPECT_TRUE(body.startsWith("a")) << body.toStdString();
    for (QTextBlock b = view.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().isAnchor());
    EXPECT_EQ(history_->readAllMessages().size(), 1);
}

TEST_F(Conversation, LinksInPlainTextBecomeClickable) {
    controller_->updateHistory("see https://kiv.test/a, ok", nullptr, 0, Direction::Incoming, {},
                               {}, false);
    const QTextBlock body = controller_->conversationDocument()->findBlockByNumber(1);
    QStringList anchors;
    for (auto it = body.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor()) anchors << it.fragment().text();
    // The comma after the address belongs to the sentence and must stay outside the link.
    EXPECT_EQ(anchors, QStringList{"https://kiv.test/a"});
}

TEST_F(Conversation, EveryMessageIsStoredExceptNotices) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1760000000);
    controller_->updateHistory("in", nullptr, 0, Direction::Incoming, {}, when, true);
    controller_->updateHistory("out", nullptr, 0, Direction::Outgoing, {}, when.addSecs(1), true);
    // Storing is asked for here, but a service entry is refused by the history. The next message
    // is an ordinary one and is left out because its last argument is false.
    controller_->updateHistory("notice", nullptr, 0, Direction::Service, {}, {}, true);
    controller_->updateHistory("not kept", nullptr, 0, Direction::Incoming, {}, {}, false);
    const auto stored = history_->readAllMessages();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].text, "in");
    EXPECT_EQ(stored[0].dir, 0);
    EXPECT_EQ(stored[0].dateTime, when);
    EXPECT_EQ(stored[1].text, "out");
    EXPECT_EQ(stored[1].dir, 1);
}

TEST_F(Conversation, RecentHistoryIsLoadedWhenWantedInOrderWithItsDatesAndColours) {
    const QDateTime old(QDate(2024, 1, 2), QTime(3, 4));
    // Times run from 03:04 to 03:08 and directions alternate, so m4 has direction 0 and is shown
    // as Bob's at 03:08.
    for (int i = 0; i < 5; ++i)
        history_->addMessage(QString(), QStringLiteral("m%1").arg(i), QString(), nullptr, 0,
                             QColor(), i % 2, old.addSecs(60 * i));
    QTextDocument rich;
    QTextCursor(&rich).insertText("rich");
    history_->addMessage(QString(), QString(), QString(), &rich, 0x80, QColor(200, 220, 240), 0,
                         old.addSecs(600));
    history_->addMessage(QString(), "sms", "79001234567", nullptr, 0x800, QColor(), 1,
                         old.addSecs(660));

    // With the option off, loading leaves the view empty although the file has seven messages.
    KivMessagesSettings off;
    off.msLoadHistoryInMessageWindow = false;
    reopen(off);
    controller_->loadLastMessagesToHistoryWindow();
    EXPECT_TRUE(controller_->conversationDocument()->isEmpty());

    KivMessagesSettings three;
    // The newest three of the seven are m4, the rich message at 03:04 plus ten minutes, and the
    // SMS one minute later.
    three.msLoadHistoryMessagesCount = 3;
    reopen(three);
    controller_->loadLastMessagesToHistoryWindow();
    EXPECT_EQ(lines(*controller_->conversationDocument()),
              QStringList({"Bob (02.01.24 03:08):", "m4", "", "Bob (02.01.24 03:14):", "rich", "",
                           "SMS to +79001234567 (02.01.24 03:15):", "sms", ""}));
    // The SMS is newer but has no background, so the colour of the rich message before it stays.
    EXPECT_EQ(controller_->conversationBackground(), QColor(200, 220, 240));
    EXPECT_TRUE(controller_->statusLine().startsWith("Last message: 02 January 2024"));
}

TEST_F(Conversation, TheInputKeepsItsLookInTheAccountFile) {
    // The look of an account that has stored nothing yet.
    QFont font = controller_->typingAttributes().font();
    EXPECT_EQ(font.family(), "Helvetica");
    EXPECT_EQ(font.pointSizeF(), 12.0);
    EXPECT_EQ(controller_->inputBackground(), QColor(Qt::white));

    // The name must be a font of this system, since an unknown one is not taken over on loading.
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    QFont chosen(family);
    chosen.setPointSizeF(15.7);
    chosen.setBold(true);
    controller_->changeFont(chosen);
    controller_->changeFontColor(QColor(1, 2, 3));
    controller_->changeBackgroundColor(QColor(250, 240, 230));

    // A second settings object on the same file shows that the changes were written at once, not
    // only kept in memory.
    KivSettings file(root_, KivSettings::accountFile(kAccount));
    EXPECT_EQ(file.get("messages/fontName"), family);
    // The size is stored as a whole number, cut and not rounded: 15.7 becomes 15, and that is what
    // the reopened input gets.
    EXPECT_EQ(file.get("messages/fontSize"), "15");
    EXPECT_EQ(file.get("messages/fontTraits"), "2");
    // Here red is the high byte: (1, 2, 3) becomes 0x010203. The history files pack colours the
    // other way round, so the two forms must not be mixed.
    EXPECT_EQ(file.get("messages/fontColor"), QString::number(0x010203));
    EXPECT_EQ(file.get("messages/background"), QString::number(0xFAF0E6));

    reopen();
    EXPECT_EQ(controller_->typingAttributes().font().family(), family);
    EXPECT_TRUE(controller_->typingAttributes().font().bold());
    EXPECT_EQ(controller_->typingAttributes().font().pointSizeF(), 15.0);
    EXPECT_EQ(controller_->typingAttributes().foreground().color(), QColor(1, 2, 3));
    EXPECT_EQ(controller_->inputBackground(), QColor(250, 240, 230));
    // A conversation with no coloured message takes the background of the input.
    EXPECT_EQ(controller_->conversationBackground(), QColor(250, 240, 230));
}

TEST_F(Conversation, AnUnknownFontLeavesTheInputsFont) {
    accountData_->set("messages/fontName", "No Such Font Family");
    // The size is a valid one but belongs to a font that is missing, so it is ignored together
    // with the name.
    accountData_->set("messages/fontSize", "40");
    accountData_->flush();
    reopen();
    EXPECT_EQ(controller_->typingAttributes().font().family(), "Helvetica");
    EXPECT_EQ(controller_->typingAttributes().font().pointSizeF(), 12.0);
}

TEST_F(Conversation, TypingIsAnnouncedAtMostOncePerInterval) {
    QSignalSpy notify(controller_.get(), &KivMessageWindowContentController::writeNotifyWanted);
    controller_->textDidChange();  // empty input: nothing to announce
    controller_->setImWindowText("h");
    // This call sends the one announcement. The next change comes within the same interval and
    // stays silent.
    controller_->textDidChange();
    controller_->setImWindowText("he");
    controller_->textDidChange();
    EXPECT_EQ(notify.size(), 1);
}

TEST_F(Conversation, AMessageInTheBackgroundAsksForAttention) {
    QSignalSpy attention(controller_.get(), &KivMessageWindowContentController::attentionWanted);
    // A new controller counts as not being looked at, so this message asks for attention. The
    // second arrives in a visible, active window and does not, which leaves one signal.
    controller_->updateHistory("x", nullptr, 0, Direction::Incoming, {}, {}, false);
    controller_->setHidden(false);
    controller_->setWindowActive(true);
    controller_->updateHistory("y", nullptr, 0, Direction::Incoming, {}, {}, false);
    EXPECT_EQ(attention.size(), 1);
}

TEST_F(Conversation, ASmileyGoesIntoTheInputAtTheCaret) {
    controller_->setImWindowText("ab");
    QTextCursor caret(controller_->inputDocument());
    // Between "a" and "b", so that putting the smiley at the start or the end would be noticed.
    caret.setPosition(1);
    controller_->insertSmile(caret, *smiles_.getSmileWithId("200"));
    EXPECT_EQ(kivtest::describe(*controller_->inputDocument()), "a[angel_a.gif]b");
}

TEST_F(Conversation, PortalPagesNameTheContactInOneSegmentEach) {
    using Page = KivMessageWindowContentController::WebPage;
    EXPECT_EQ(controller_->webPageRedirectPath(Page::Blog, "blogs.kiv.test"),
              "/cln4574/blogs.kiv.test/kiv/bob");
    EXPECT_EQ(controller_->zoomPhotoPath(), "/kiv/bob/zoom.html");
    // The controller sees the new address without being made again. The name part "../x?y" becomes
    // "..%2Fx%3Fy": with the slash and question mark encoded it stays one segment, so its dots
    // cannot climb a directory.
    contact_.setEmail("../x?y@evil.kiv.test");
    EXPECT_EQ(controller_->webPageRedirectPath(Page::Video, "video.kiv.test"),
              "/cln4578/video.kiv.test/evil/..%2Fx%3Fy");
    EXPECT_EQ(KivMessageWindowContentController::ownPhotosPath("kiv", "ann"), "/kiv/ann/_myphoto");
    // A segment made of dots alone has a meaning in a path, so here the dots themselves are
    // encoded.
    EXPECT_EQ(KivMessageWindowContentController::ownPhotosPath("..", "."), "/%2E%2E/%2E/_myphoto");
}

TEST(WebMailAddress, IsPercentEncoded) {
    KivContactData contact;
    // The "@" stays as it is, while "&", "=", "#" and spaces are encoded, so that an address
    // cannot add a second parameter or end the query. An empty address gives no path at all, not
    // one with an empty "To".
    const std::pair<const char*, const char*> kCases[] = {
        {"bob@kiv.test", "/cgi-bin/sentmsg?To=bob@kiv.test"},
        {"a&From=x@kiv.test", "/cgi-bin/sentmsg?To=a%26From%3Dx@kiv.test"},
        {"a b#c@kiv.test", "/cgi-bin/sentmsg?To=a%20b%23c@kiv.test"},
        {"", ""}};
    for (const auto& [email, path] : kCases) {
        contact.setEmail(email);
        KivSmilesSetController smiles;
        KivLanguage language;
        QTemporaryDir dir;
        KivDataRoot root(dir.path());
        KivHistory history(root, {"h"});
        KivSettings settings(root, {"s"});
        // Made last in the loop and so destroyed first, before the history, settings and other
        // objects it was given.
        KivMessageWindowContentController controller(contact, history, smiles, language, settings,
                                                     {});
        EXPECT_EQ(controller.webMailComposePath(), path) << email;
    }
}

}  // namespace
