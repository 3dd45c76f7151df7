// The contact menus, the contact dialogs, the visibility lists and the quick
// filter's list as widgets: what they hold, how they answer the keyboard,
// and pictures of them for review (under the build tree).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "../contacts/ContactListFixture.h"
#include "KivAlertPresenter.h"
#include "KivConnection.h"
#include "KivContactMenuBuilder.h"
#include "KivContactOperations.h"
#include "KivContactViewController.h"
#include "KivNameDialog.h"
#include "KivNotificationCenter.h"
#include "KivQuickFilter.h"
#include "KivQuickFilterPopup.h"
#include "KivRemoveContactDialog.h"
#include "KivRequestWaitingDialog.h"
#include "KivTestWait.h"
#include "KivVisibilityListModel.h"
#include "KivVisibilityListWindow.h"

using namespace std::chrono_literals;

namespace {

// The wait lets layout and painting finish before the grab, so the widget has to be shown already.
// It works for menus as well, since QMenu is a QWidget. A picture that cannot be written fails the
// test but does not end it.
void save(QWidget& widget, const QString& name) {
    kivtest::processEventsFor(150ms);
    const QString dir = QStringLiteral(KIV_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + ".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    std::printf("screenshot: %s\n", qPrintable(path));
}

// Adds five contacts to the contact list fixture, together with an operations object whose
// connection never signs in. The list itself is set to signed in, so it behaves as in use while
// nothing can be sent. The members are in order of need: the connection points to the center and
// the alerts, and the operations point to the connection.
class ContactWindows : public ContactListTest {
  protected:
    ContactWindows() : ContactListTest(false) {
        // The last value of the first three contacts decides their visibility page: 1 puts Annette
        // on the first, 2 puts Bob on the second and 4 puts Joanna on the third. Bob's name
        // contains markup on purpose, for the checks that names appear as plain text.
        container.loadContactList(listOf({{"Joanna", 2, 0, 4},
                                          {"Bob <b>bold</b>", 1, 1, 2},
                                          {"Annette", 1, 0, 1},
                                          {"Not yet", 10, 10000},
                                          {"Tel", 12, 103}},
                                         {0, 1, 2}));
        container.setRegisterredView(KivContactListController::kSignedIn);
    }
    KivContactViewController* contact(const char* alias) {
        return container.contactWithNickname(alias);
    }
    // The facade posts and asks somewhere; these tests never sign in.
    class SilentAlerts : public KivAlertPresenter {
      public:
        void present(const KivAlert&, std::function<void(const KivAlertAnswer&)> done) override {
            done({-1, false});
        }
    };
    KivNotificationCenter center;
    SilentAlerts alerts;
    // The lambda runs at once and fills in just the two services these tests provide. Both are
    // members declared above, so their addresses are valid here.
    KivConnection connection{{}, [this] {
                                 KivConnectionServices services;
                                 services.center = &center;
                                 services.alerts = &alerts;
                                 return services;
                             }()};
    KivContactOperations operations{
        {&connection, &container, nullptr, kContactTestTexts, [] { return QString(); }}};
};

// Lists the action number and enabled state of each entry in menu order, without separators. A
// submenu counts as one entry and its own items are not included.
std::vector<std::pair<int, bool>> actionsOf(const QMenu& menu) {
    std::vector<std::pair<int, bool>> out;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) out.emplace_back(action->data().toInt(), action->isEnabled());
    return out;
}

// Builds menus from a description of the contact and compares them with the state it was made
// from: a contact with the full menu, an unauthorized one while signed out, and a group.
TEST_F(ContactWindows, ContactMenuFollowsItsDescription) {
    QWidget host;
    const auto signedIn = KivContactMenu::describe(*contact("Joanna"), container, true, false);
    // The menu also has the host as its parent. It is declared after the host and so deleted
    // first, which takes it off the parent's list and avoids a second deletion.
    std::unique_ptr<QMenu> menu(KivContactMenuBuilder::buildContactMenu(signedIn, &host));
    const auto items = actionsOf(*menu);
    ASSERT_EQ(items.size(), 13u);
    // The submenu is found by having a menu at all, not by its title or position.
    QMenu* move = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu()) move = action->menu();
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(move->actions().size(), 2);  // G1 and G2: not its own group G0
    EXPECT_EQ(move->actions().at(0)->property("groupId").toUInt(), 1u);
    // Joanna is on the visible list through her value 4, so this entry has to carry its tick.
    for (QAction* action : menu->actions())
        if (action->data().toInt() == ContactVisibleList) {
            EXPECT_TRUE(action->isChecked());
        }
    // popup() returns at once, where exec() would block the test until the menu was closed.
    menu->popup(QPoint(40, 40));
    save(*menu, "contact-menu-full");
    menu->hide();

    const auto signedOut = KivContactMenu::describe(*contact("Not yet"), container, false, false);
    std::unique_ptr<QMenu> offline(KivContactMenuBuilder::buildContactMenu(signedOut, &host));
    // Comparing each state with "is this the history entry" checks two things in one line: the
    // history stays available, and all the other entries are off.
    for (const auto& [action, enabled] : actionsOf(*offline))
        EXPECT_EQ(enabled, action == ContactHistory) << action;
    offline->popup(QPoint(40, 40));
    save(*offline, "contact-menu-unauthorized-signed-out");
    offline->hide();

    std::unique_ptr<QMenu> group(KivContactMenuBuilder::buildGroupMenu(&host));
    EXPECT_EQ(actionsOf(*group).size(), 8u);
    group->popup(QPoint(40, 40));
    save(*group, "group-menu");
    group->hide();
}

// Typing goes through real key events, so the length limits are tested where a user meets them: 70
// characters leave 64 in a contact's name and 40 leave 32 in a group's.
TEST_F(ContactWindows, DialogsCutNamesAndShowNamesAsText) {
    KivNameDialog rename("<480>", {}, 64, "<1>", "<2>");
    rename.setName("Joanna");
    rename.show();
    QLineEdit* field = rename.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // Starts from an empty field, so the count does not depend on how the dialog treats the name
    // it was given.
    field->clear();
    QTest::keyClicks(field, QString(70, 'x'));
    EXPECT_EQ(rename.name().size(), 64);
    QSignalSpy chosen(&rename, &KivNameDialog::nameChosen);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);
    // Called after the name was chosen, in the order an owner would use when it finds the name
    // taken, so the picture shows the dialog with its message.
    rename.refuse("Another contact is called that.");
    save(rename, "rename-contact");

    KivNameDialog group("<810>", "<811>", 32, "<1>", "<2>");
    group.show();
    QTest::keyClicks(group.findChild<QLineEdit*>(), QString(40, 'g'));
    EXPECT_EQ(group.name().size(), 32);

    KivRemoveContactDialog remove("<490>", "Remove Bob <b>bold</b>?", "<492>", "<6>", "<7>");
    remove.show();
    // The history is deleted only on request, so the box has to start unchecked.
    EXPECT_FALSE(remove.deleteHistory());
    remove.findChild<QCheckBox*>()->setChecked(true);
    EXPECT_TRUE(remove.deleteHistory());
    save(remove, "remove-contact");

    KivRequestWaitingDialog waiting("<470>", "<471>", "<2>");
    waiting.show();
    save(waiting, "request-waiting");
}

// One model serves all three tabs and lists the marks of the current one, so row 0 is a different
// contact after each switch. Each page holds exactly one of the three marked contacts.
TEST_F(ContactWindows, VisibilityPagesListTheirMarks) {
    KivVisibilityListModel model(container, operations);
    KivVisibilityListWindow window(model, kContactTestTexts);
    window.show();
    EXPECT_EQ(model.rowCount(), 1);  // ignored: Annette
    window.tabs().setCurrentIndex(1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Bob <b>bold</b>");
    window.tabs().setCurrentIndex(2);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), "u0@example.org");
    // Sets the check through the model, the way a view does when its box is clicked.
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    save(window, "visibility-lists");
    // Signed out, nothing goes to the server and the row stays.
    EXPECT_EQ(model.deleteChecked(), 0);
    EXPECT_EQ(model.rowCount(), 1);
}

// The list opens below a field that keeps the keyboard focus. All keys go to the field, and the
// test follows their effect on the filter and the popup.
TEST_F(ContactWindows, QuickFilterListFollowsTheKeyboardInTheField) {
    QWidget main;
    QLineEdit field(&main);
    main.resize(260, 400);
    main.show();
    main.activateWindow();
    // A widget gets the focus only in an active window, so the focus is set after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    field.setFocus();
    KivQuickFilter filter(container);
    KivQuickFilterPopup popup(field, main, filter, "<1019>");
    QSignalSpy opened(&filter, &KivQuickFilter::conversationRequested);
    QTest::keyClicks(&field, "ann");
    ASSERT_TRUE(popup.window().isVisible());
    // "ann" occurs inside "Joanna" and at the start of "Annette", whatever the case of the
    // letters. Only the ignored mark keeps the second one out.
    EXPECT_EQ(filter.rowCount(), 1);  // Joanna: Annette is ignored
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(filter.selectedRow(), 0);
    EXPECT_TRUE(field.hasFocus());
    // The match splits the name into "Jo", "ann" and "a", with the middle part in bold.
    EXPECT_EQ(filter.index(0).data(KivQuickFilter::RowHtmlRole).toString(),
              "Jo<b>ann</b>a <small>(u0@example.org)</small>");
    save(popup.window(), "quick-filter");
    // Return asks for the selected conversation exactly once and closes the list.
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_FALSE(popup.window().isVisible());
}

}  // namespace
