// The SMS page: the phone list, the counter and the limit.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "KivTestWait.h"

namespace {

using namespace std::chrono_literals;

// Tests the SMS page alone, then inside a conversation controller, which decides when the page may
// open and when sending is allowed. Expected texts are fetched by number from the same language
// object, so the tests check which string is chosen and not how it is worded. In the controller
// tests a change to the contact is followed by reopen, and the controls are enabled before sending
// is expected to be allowed.
TEST(SmsPage, PhoneListWithAndWithoutPhones) {
    KivLanguage language("english");
    KivSmsPage page(language);
    page.updateContactPhones({});
    EXPECT_EQ(page.phoneEntries(), QStringList({language.string(653), language.string(654)}));
    EXPECT_FALSE(page.isEditable());
    EXPECT_FALSE(page.isTransliterationEnabled());
    EXPECT_EQ(page.text(), language.string(656));
    EXPECT_EQ(page.counterText(), language.format(651, {"0"}));

    page.updateContactPhones({"79001234567", "79007654321"});
    EXPECT_EQ(page.phoneEntries(),
              QStringList({"+79001234567", "+79007654321", language.string(654)}));
    EXPECT_TRUE(page.isEditable());
    EXPECT_TRUE(page.text().isEmpty());
    // A phone makes the page editable and clears the hint, so the counter starts at the full 140.
    EXPECT_EQ(page.counterText(), language.format(651, {"140"}));
    EXPECT_FALSE(page.comboBoxSelectionDidChange(1));
    EXPECT_EQ(page.selectedPhone(), "79007654321");
    // Entry 2, behind the two phones, is not a number but the entry for editing them. Choosing it
    // returns true, and the selection goes back to the first phone.
    EXPECT_TRUE(page.comboBoxSelectionDidChange(2));
    EXPECT_EQ(page.selectedEntry(), 0);
}

TEST(SmsPage, CounterUsesThePluralForms) {
    KivLanguage language("english");
    KivSmsPage page(language);
    // Remaining characters and the string number expected for them. The last two digits come
    // first: 111 ends in 11 and takes 651, while 121 takes 649 like 1 and 21. A negative rest is
    // shown as 0.
    const std::pair<int, int> kCases[] = {{0, 651},  {1, 649},   {2, 650},   {4, 650},
                                          {5, 651},  {11, 651},  {19, 651},  {21, 649},
                                          {22, 650}, {111, 651}, {121, 649}, {-3, 651}};
    for (const auto& [remaining, format] : kCases)
        EXPECT_EQ(page.counterFor(remaining),
                  language.format(format, {QString::number(std::max(remaining, 0))}))
            << remaining;
}

TEST(SmsPage, AnOverlongTextIsCutWithAWarningThatPasses) {
    KivLanguage language("english");
    KivSmsPage page(language);
    page.updateContactPhones({"79001234567"});
    QSignalSpy warnings(&page, &KivSmsPage::warning);
    // Cyrillic text has a limit of 40, so the last of the 41 letters is cut off.
    page.setText(QString(41, u'ж'));
    EXPECT_EQ(page.text(), QString(40, u'ж'));
    EXPECT_EQ(page.counterText(), language.format(651, {"0"}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0][0].toString(), language.string(652));
    // The warning is withdrawn by a second signal with an empty text, which comes after a delay.
    ASSERT_TRUE(kivtest::waitUntil([&] { return warnings.size() == 2; }, 6s));
    EXPECT_TRUE(warnings[1][0].toString().isEmpty());

    page.setTransliterate(true);  // Latin letters: 140, two per ж
    // The 40 letters count as 80 in Latin, which leaves 60 of 140.
    EXPECT_EQ(page.counterText(), language.format(651, {"60"}));
}

using Pages = kivtest::ConversationFixture;

TEST_F(Pages, TheSmsPageTakesTheMessageTextOnlyWhenEmpty) {
    contact_.setPhones({"79001234567"}, false);
    reopen();
    controller_->disableControls(false);
    controller_->setImWindowText("see you");
    controller_->selectTextSmsTab(true);
    EXPECT_EQ(controller_->currentPage(), KivMessageWindowContentController::SmsPage);
    EXPECT_EQ(controller_->smsPage().text(), "see you");
    EXPECT_TRUE(controller_->isSendAllowed());
    // Multicast cannot be switched on while the SMS page is open.
    EXPECT_FALSE(controller_->isMulticastBoxEnabled());

    controller_->selectTextSmsTab(false);
    controller_->setImWindowText("other");
    controller_->selectTextSmsTab(true);
    // The page still holds its earlier text, so the new message text is not copied over it.
    EXPECT_EQ(controller_->smsPage().text(), "see you");
}

TEST_F(Pages, MulticastKeepsTheMessagePage) {
    // SMS and multicast exclude each other, and the one chosen first stays: here the page does not
    // change, and in the second half multicast does not switch on.
    controller_->setMulticast(true);
    controller_->selectTextSmsTab(true);
    EXPECT_EQ(controller_->currentPage(), KivMessageWindowContentController::MessagePage);
    controller_->setMulticast(false);
    controller_->selectTextSmsTab(true);
    controller_->setMulticast(true);
    EXPECT_FALSE(controller_->multicast());
}

TEST_F(Pages, APhoneOnlyContactWritesSmsOnly) {
    contact_.setEmail("");
    contact_.setPhones({"79001234567"}, false);
    reopen();
    controller_->disableControls(false);
    EXPECT_FALSE(controller_->hasEmail());
    // Without an address the message input holds a hint, which must not count as text to send.
    EXPECT_EQ(controller_->inputDocument()->toPlainText(), language_.string(655));
    EXPECT_FALSE(controller_->isSendAllowed());
    controller_->selectTextSmsTab(true);
    EXPECT_TRUE(controller_->smsPage().isEditable());
    // The text is put straight into the input, so the controller is told of it by the call that
    // follows.
    controller_->smsPage().input()->setPlainText("hi");
    controller_->smsTextDidChange();
    EXPECT_TRUE(controller_->isSendAllowed());
    // Disabled controls outweigh a text that could be sent.
    controller_->disableControls(true);
    EXPECT_FALSE(controller_->isSendAllowed());
    EXPECT_FALSE(controller_->areControlsEnabled());
}

TEST_F(Pages, StrangersPanelByKindOfSender) {
    // The first argument shows the panel and the second picks the kind: true offers adding the
    // contact and reporting spam, false offers the authorization request.
    controller_->showAntispamPanel(true, true);
    KivAntispamPanel panel = controller_->antispamPanel();
    EXPECT_TRUE(panel.shown && panel.addContactVisible && panel.spamVisible);
    EXPECT_FALSE(panel.requestAuthVisible);
    EXPECT_EQ(panel.text, language_.string(676));
    // A missing string would be empty on both sides and pass the comparison above, so this rules
    // it out.
    EXPECT_FALSE(panel.text.isEmpty());
    controller_->showAntispamPanel(true, false);
    // The panel is held by value, so it has to be fetched again after each change.
    panel = controller_->antispamPanel();
    EXPECT_TRUE(panel.requestAuthVisible);
    EXPECT_FALSE(panel.addContactVisible || panel.spamVisible);
    EXPECT_EQ(panel.text, language_.string(677));
    controller_->showAntispamPanel(false, false);
    EXPECT_FALSE(controller_->antispamPanel().shown);
}

TEST_F(Pages, ChoosingTheEditingEntryAsksForTheProfile) {
    contact_.setPhones({"79001234567"}, false);
    reopen();
    QSignalSpy anketa(controller_.get(), &KivMessageWindowContentController::showAnketaWanted);
    // With a single phone the editing entry is number 1; choosing it asks for the profile and
    // leaves the phone selected.
    controller_->comboBoxSelectionDidChange(1);
    EXPECT_EQ(anketa.size(), 1);
    EXPECT_EQ(controller_->smsPage().selectedEntry(), 0);
}

}  // namespace
