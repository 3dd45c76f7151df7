// Chatting through the client's windows against the stand-in: a contact
// activated in the main window opens its conversation in the tabbed message
// window; Ctrl+Return sends it, and the answer comes back into the same tab.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <gtest/gtest.h>

#include "KivApplicationController.h"
#include "KivContactListModel.h"
#include "KivConversationView.h"
#include "KivLoginWindow.h"
#include "KivMainWindow.h"
#include "KivMessageWindow.h"
#include "KivSettings.h"
#include "KivStatusButton.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

// Searches depth first, looking at a row before its children, because contacts can lie below group
// rows. The first match in column 0 wins, and an invalid index means that no row has the name.
QModelIndex findRow(const QAbstractItemModel& model, const QString& name,
                    const QModelIndex& parent = {}) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == name) return index;
        if (QModelIndex inner = findRow(model, name, index); inner.isValid()) return inner;
    }
    return {};
}

// Runs the whole client against a local server, with its data in a temporary directory. app_ is
// declared last and so destroyed first, while the server and the directory it uses still exist.
class ChatWindowsTest : public ::testing::Test {
  protected:
    ChatWindowsTest() {
        // The client opens the same data root, so the setting is written and flushed before the
        // controller is created.
        KivSettings settings(KivDataRoot(dir_.path()), KivSettings::globalFile());
        settings.set("service/publicMailDomains", "kiv.test");
        settings.flush();
        KivCommandLine options;
        options.dataRoot = dir_.path();
        options.server = {"127.0.0.1", server_.port()};
        app_ = std::make_unique<KivApplicationController>(options, 150ms);
        app_->applicationDidFinishLaunching();
    }

    // Fills in the login window as a user would, finding the fields by their object names;
    // renaming one in the window breaks this helper. It returns void because the ASSERT macros
    // leave the function with a plain return.
    void signIn() {
        KivLoginWindow& login = app_->loginWindow();
        ASSERT_TRUE(kivtest::waitUntil([&] { return login.isVisible(); }, 5s));
        QTest::keyClicks(login.findChild<QLineEdit*>("login"), "ann");
        auto* domain = login.findChild<QComboBox*>("domain");
        domain->setCurrentIndex(domain->findText("@kiv.test"));
        QTest::keyClicks(login.findChild<QLineEdit*>("password"), "ann-secret");
        login.findChild<QCheckBox*>("savePassword")->setChecked(false);
        QTest::mouseClick(login.findChild<QPushButton*>("signIn"), Qt::LeftButton);
        // Waits for the shown status and for the connection itself, so the test goes on only when
        // the window and the network layer agree.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                return app_->mainWindow().statusButton().shownStatus() == 1 &&
                       app_->sharedConnection().connected();
            },
            10s));
    }

    e2e::DevServer server_;
    QTemporaryDir dir_;
    std::unique_ptr<KivApplicationController> app_;
};

TEST_F(ChatWindowsTest, ActivatedContactOpensItsTabAndAMessageGoesBothWays) {
    signIn();
    QTreeView* list = app_->mainWindow().findChild<QTreeView*>();
    ASSERT_NE(list, nullptr);
    QModelIndex echo;
    // The contact may appear some time after the sign-in, so the search is repeated. The
    // assignment inside the condition keeps the index that ended the wait.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return (echo = findRow(*list->model(), "Echo")).isValid(); }, 10s));
    // Emitting the signal tests everything behind an activation without depending on where the row
    // is drawn or on mouse timing.
    emit app_->mainWindow().contactActivated(echo);
    KivMessageWindow* window = app_->messageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    KivMessageWindowContentController* conversation = app_->messageWindowController()->content();
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->contactData().email(), "echo@kiv.test");
    EXPECT_TRUE(window->windowTitle().startsWith("Echo - ")) << window->windowTitle().toStdString();

    KivConversationView* view = window->viewOf(*conversation);
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view->input(), "through the window");
    QTest::keyClick(view->input(), Qt::Key_Return, Qt::ControlModifier);
    // Sending has to empty the field at once, so this is checked without a wait.
    EXPECT_TRUE(view->input()->toPlainText().isEmpty());
    // The sent message alone puts the text into the view once; the second occurrence is the
    // answer. A limit of 1 would already be met before anything came back.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return view->conversation()->toPlainText().count("through the window") >= 2; }, 10s))
        << view->conversation()->toPlainText().toStdString();

    // Activating it again selects the same tab.
    emit app_->mainWindow().contactActivated(echo);
    // A second tab for the same contact would make this 2.
    EXPECT_EQ(app_->messageWindowController()->tabView()->count(), 1);
}

}  // namespace
