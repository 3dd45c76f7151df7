// The custom-status editor: titles kept short, pictures from the picker, and
// what saving does to the current status.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "KivEditStatusWindowController.h"
#include "KivPresenceFakes.h"

namespace {

class EditStatus : public ::testing::Test {
  protected:
    // The address must match the one used for reading the list back, as the status file belongs to
    // an account.
    EditStatus() { personal_.setEmail("ann@kiv.test"); }

    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path()};
    KivContactData personal_;
    FakeSession session_;
    AnsweringAlerts alerts_;
    // The menu and the editor are given the members above them, so these two have to be declared
    // last.
    KivStatusMenuController menu_{session_, personal_, root_, alerts_, fakeText, {}};
    KivEditStatusWindowController editor_{root_, personal_, menu_};
};

TEST_F(EditStatus, TitlesAreCutTo32Characters) {
    EXPECT_EQ(editor_.setRowTitle(0, QString(40, u'ж')), QString(32, u'ж'));
    editor_.saveButtonPressed();
    // A fresh KivCustomStatuses reads the file, so this proves that the cut title was saved and
    // not just held by the editor.
    EXPECT_EQ(KivCustomStatuses(root_, "ann@kiv.test").readStatuses()[0].title, QString(32, u'ж'));
}

TEST_F(EditStatus, PickerSetsTheRowsStatusAndPicture) {
    EXPECT_EQ(KivEditStatusWindowController::pictureStatuses().size(), 48);
    editor_.setRowPicture(2, 56);
    EXPECT_EQ(editor_.statuses()[2].status, 56);
    EXPECT_EQ(editor_.statuses()[2].image, "rocket");
    // A number the picker does not offer is ignored, and the row keeps status 56.
    editor_.setRowPicture(2, 34);  // not offered
    EXPECT_EQ(editor_.statuses()[2].status, 56);
}

TEST_F(EditStatus, CurrentStatusDeactivatedSwitchesToOnline) {
    // Row indexes start at 0, so the second row is index 1 below. Switching it off takes the
    // current status out of use, and saving falls back to online, status 1.
    personal_.setStatus(26, QString());  // "Курю", the second row
    editor_.setRowActive(1, false);
    editor_.saveButtonPressed();
    EXPECT_EQ(session_.sent, (std::vector<SentStatus>{{1, "title 1", {}}}));
    EXPECT_EQ(personal_.status(), 1);
    EXPECT_FALSE(KivCustomStatuses(root_, "ann@kiv.test").readStatuses()[1].active);
}

TEST_F(EditStatus, CurrentStatusStillActiveIsShownWithItsNewTitle) {
    // The row's number changes from 26 to 13 before the save, so the current status has to follow
    // the row, not the number. Both edits go out in a single send.
    personal_.setStatus(26, QString());
    editor_.setRowTitle(1, "Бросил");
    editor_.setRowPicture(1, 13);
    editor_.saveButtonPressed();
    EXPECT_EQ(session_.sent, (std::vector<SentStatus>{{13, "Бросил", {}}}));
    EXPECT_EQ(personal_.status(), 13);
    EXPECT_EQ(personal_.storedStatusTitle(), "Бросил");
}

TEST_F(EditStatus, OtherStatusesAreLeftAlone) {
    // Status 1 belongs to none of the custom rows, so switching off the first row must not send
    // anything.
    personal_.setStatus(1, QString());
    editor_.setRowActive(0, false);
    editor_.saveButtonPressed();
    EXPECT_TRUE(session_.sent.empty());
}

}  // namespace
