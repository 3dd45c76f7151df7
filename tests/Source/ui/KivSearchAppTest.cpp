// The directory search through the client's windows, against the stand-in:
// opened from the main window, a search by nick shows the found users, a
// user already in the list is not added again, and a found stranger is added.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "KivApplicationController.h"
#include "KivLoginWindow.h"
#include "KivMainWindow.h"
#include "KivMessageBoxAlertPresenter.h"
#include "KivSettings.h"
#include "KivStatusButton.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

QWidget* window(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

class SearchApp : public ::testing::Test {
  protected:
    SearchApp() {
        KivSettings settings(KivDataRoot(dir_.path()), KivSettings::globalFile());
        settings.set("service/publicMailDomains", "kiv.test,other.kiv.test");
        settings.flush();
        KivCommandLine options;
        options.dataRoot = dir_.path();
        options.server = {"127.0.0.1", server_.port()};
        app_ = std::make_unique<KivApplicationController>(options, 150ms);
        app_->applicationDidFinishLaunching();
    }

    void signIn() {
        KivLoginWindow& login = app_->loginWindow();
        ASSERT_TRUE(kivtest::waitUntil([&] { return login.isVisible(); }, 5s));
        QTest::keyClicks(login.findChild<QLineEdit*>("login"), "ann");
        auto* domain = login.findChild<QComboBox*>("domain");
        domain->setCurrentIndex(domain->findText("@kiv.test"));
        QTest::keyClicks(login.findChild<QLineEdit*>("password"), "ann-secret");
        QTest::mouseClick(login.findChild<QPushButton*>("signIn"), Qt::LeftButton);
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                return app_->mainWindow().statusButton().shownStatus() == 1 &&
                       app_->sharedConnection().connected();
            },
            10s));
    }

    // Opens the form, types the nick and searches; the results window.
    QWidget* searchNick(const QString& nick) {
        app_->mainWindow().searchAction().trigger();
        QWidget* form = window("searchContact");
        EXPECT_NE(form, nullptr);
        if (form == nullptr) return nullptr;
        form->findChildren<QRadioButton*>().at(1)->click();  // by details
        auto* field = form->findChild<QLineEdit*>("nick");
        field->clear();
        QTest::keyClicks(field, nick);
        form->findChild<QCheckBox*>("onlineOnly")->setChecked(false);  // Bob and Cid are offline
        form->findChild<QPushButton*>("search")->click();
        EXPECT_TRUE(kivtest::waitUntil([] { return window("searchResults") != nullptr; }, 10s));
        return window("searchResults");
    }

    e2e::DevServer server_;
    QTemporaryDir dir_;
    std::unique_ptr<KivApplicationController> app_;
};

TEST_F(SearchApp, FindsUsersAndAddsOnlyStrangers) {
    signIn();
    QWidget* results = searchNick("Bob");
    ASSERT_NE(results, nullptr);
    auto* table = results->findChild<QTableView*>();
    ASSERT_TRUE(kivtest::waitUntil([&] { return table->model()->rowCount() > 0; }, 5s));
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), "bob@kiv.test");

    // Bob is already Ann's contact: an alert, nothing sent.
    results->findChild<QPushButton*>("add")->click();
    ASSERT_TRUE(kivtest::waitUntil([&] { return app_->alerts().currentBox() != nullptr; }, 5s));
    app_->alerts().currentBox()->done(0);
    kivtest::processEventsFor(200ms);

    // Cid is not: after a new search the add request reaches the server.
    results->close();
    results = searchNick("Cid");
    ASSERT_NE(results, nullptr);
    table = results->findChild<QTableView*>();
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            return table->model()->rowCount() > 0 &&
                   table->model()->index(0, 2).data().toString() == "cid@kiv.test";
        },
        5s));
    results->findChild<QPushButton*>("add")->click();
    EXPECT_TRUE(kivtest::waitUntil(
        [&] {
            return server_.control("contacts ann@kiv.test").find("cid@kiv.test") !=
                   std::string::npos;
        },
        10s))
        << server_.control("contacts ann@kiv.test");
}

}  // namespace
