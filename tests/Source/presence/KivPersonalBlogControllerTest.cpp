// The mail panel: the count's plural forms, when new mail is announced, and
// the service pages it opens.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "KivPersonalBlogController.h"
#include "KivPresenceFakes.h"

namespace {

// Runs one mail-panel controller against a temporary data folder and records what leaves it
// through its hooks: opened addresses, sound events and notices. The tests compare the whole
// recorded lists, so order and duplicates count as well as content. The account data is shared
// with the controller and is changed between calls, which is how a test signs the user in or out.
// Texts come from a fake that returns "#number", so an expected string shows which language text
// was picked.
struct Notice {
    int kind;
    QString title;
    QString text;
    bool operator==(const Notice&) const = default;
};

// Member order matters here: root_ is built from dir_.path(), and panel_ comes last so that it is
// destroyed before the data, root and lists that it and its hooks use.
class MailPanel : public ::testing::Test {
  protected:
    MailPanel() {
        KivPersonalBlogController::Hooks hooks;
        hooks.openUrlInBrowser = [this](const QString& url) { opened_.append(url); };
        hooks.playSoundForEvent = [this](int event) { sounds_.push_back(event); };
        hooks.showNotice = [this](int kind, const QString& title, const QString& text,
                                  const QString& picture) {
            // The picture is checked here for each notice, which is why Notice has no field for
            // it.
            EXPECT_EQ(picture, "mail");
            notices_.push_back({kind, title, text});
        };
        // The option is read through this on each call, so a test can change popupLetter_ after
        // the panel has been built.
        hooks.popupLetter = [this] { return popupLetter_; };
        KivServiceHosts hosts;
        hosts.redirect = "http://r.test";
        hosts.blog = "blogs.test";
        hosts.horoscope = "horo.test";
        hosts.cars = "cars.test";
        hosts.webmail = "http://mail.test";
        hosts.photo = "http://foto.test";
        hosts.photoLogin = "http://login.foto.test";
        panel_ = std::make_unique<KivPersonalBlogController>(
            personal_, root_, KivServiceLinks(hosts), fakeText, hooks);
        personal_.setEmail("ann@mail.kiv.test");
    }

    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path()};
    KivContactData personal_;
    QStringList opened_;
    std::vector<int> sounds_;
    std::vector<Notice> notices_;
    bool popupLetter_ = true;
    std::unique_ptr<KivPersonalBlogController> panel_;
};

TEST_F(MailPanel, CountTakesTheRussianPluralForm) {
    // The last digit picks the form unless the last two digits are 11 to 14: 21 ends in 1 and
    // takes #328, while 111 ends in 11 and falls through to #330 below.
    for (unsigned n : {1u, 21u, 101u})
        EXPECT_EQ(panel_->messagesCountText(n), QString::number(n) + " #328") << n;
    for (unsigned n : {2u, 3u, 4u, 22u, 102u})
        EXPECT_EQ(panel_->messagesCountText(n), QString::number(n) + " #329") << n;
    for (unsigned n : {5u, 11u, 12u, 14u, 20u, 100u, 111u, 112u, 120u})
        EXPECT_EQ(panel_->messagesCountText(n), QString::number(n) + " #330") << n;
    // Zero replaces the whole text, so no number stands before it.
    EXPECT_EQ(panel_->messagesCountText(0), "#327");
}

TEST_F(MailPanel, OnlyTheFirstLetterAfterNoneIsAnnounced) {
    panel_->updateMessagesCount(3);
    // Going from 3 to 4 adds no notice, because the count was already above zero.
    panel_->updateMessagesCount(4);
    EXPECT_EQ(notices_, (std::vector<Notice>{{3, "ann@mail.kiv.test", "3 #329"}}));
    // Dropping to zero arms the announcement again, so the following 4 gives the second notice and
    // the second sound.
    panel_->updateMessagesCount(0);
    panel_->updateMessagesCount(4);
    EXPECT_EQ(notices_.size(), 2u);
    EXPECT_EQ(sounds_, (std::vector<int>{0, 0}));
}

TEST_F(MailPanel, AnnouncementsFollowTheOption) {
    popupLetter_ = false;
    panel_->updateMessagesCount(2);
    EXPECT_TRUE(notices_.empty());
    // The option holds back the notice but not the count, which is still updated.
    EXPECT_EQ(panel_->mailCount(), 2u);
}

TEST_F(MailPanel, NewLetterWhileNoneGivesTwoNotices) {
    // The call causes two announcements: one of kind 2 naming the sender and subject, then one of
    // kind 3 because the count rises from 0 to 1. The markup in the subject reaches the notice
    // unchanged.
    panel_->newMailFrom("Боб <bob@kiv.test>", "<b>hi</b>", 1);
    EXPECT_EQ(notices_,
              (std::vector<Notice>{{2, "ann@mail.kiv.test", "From Боб <bob@kiv.test>: <b>hi</b>"},
                                   {3, "ann@mail.kiv.test", "1 #328"}}));
    EXPECT_EQ(sounds_, (std::vector<int>{0, 0}));
}

TEST_F(MailPanel, ServicePagesArePersonalOnceSignedIn) {
    panel_->openServicePage(KivServiceLinks::Entry::blog);
    panel_->openServicePage(KivServiceLinks::Entry::garage);
    panel_->openServicePage(KivServiceLinks::Entry::horoscope);
    panel_->buttonCheckMailPressed();
    panel_->ownPicturePressed();
    // Clearing the account data signs the user out, so the same entries opened below lose their
    // mail/ann part and the picture button leads to the photo login page.
    personal_.reset();
    panel_->openServicePage(KivServiceLinks::Entry::blog);
    panel_->openServicePage(KivServiceLinks::Entry::garage);
    panel_->ownPicturePressed();
    EXPECT_EQ(opened_,
              (QStringList{"http://r.test/cln4574/blogs.test/mail/ann",
                           "http://r.test/cln3820/cars.test/mail/ann",
                           "http://r.test/cln3478/horo.test/passport.html",
                           "http://mail.test/cgi-bin/start", "http://foto.test/mail/ann/_myphoto",
                           "http://r.test/cln4574/blogs.test", "http://r.test/cln3820/cars.test/",
                           "http://login.foto.test/cgi-bin/login?noclear=1&page=avatars"}));
}

TEST_F(MailPanel, ResetShowsNoMailAndAnnouncesAgain) {
    panel_->updateMessagesCount(5);
    panel_->reset();
    EXPECT_EQ(panel_->mailCount(), 0u);
    personal_.setEmail("ann@mail.kiv.test");
    // Without the reset, a second 5 would be silent, since the count would never have been zero in
    // between.
    panel_->updateMessagesCount(5);
    EXPECT_EQ(notices_.size(), 2u);
}

TEST_F(MailPanel, SpamHistoryBelongsToTheSignedInAccount) {
    KivHistory* spam = panel_->spamHistory();
    // A null result must stop the test here, or the comparison of two null pointers below would
    // pass.
    ASSERT_NE(spam, nullptr);
    EXPECT_EQ(panel_->spamHistory(), spam);
    // The history depends on the current account data, so the panel gives null as soon as no
    // account is set, even though it has already handed one out.
    personal_.reset();
    EXPECT_EQ(panel_->spamHistory(), nullptr);
}

}  // namespace
