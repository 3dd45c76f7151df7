// The search form and the results window as the user meets them: the age
// fields take digits only, a header click sorts the table, an open
// authorization window keeps the results open; and pictures of both windows
// for review in the build tree's screenshots folder (KIV_TEST_XVFB=1 draws
// them on a virtual display).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

#include "KivContactAnketaWindow.h"
#include "KivContactSearchResultsWindow.h"
#include "KivLanguage.h"
#include "KivSearchContactWindow.h"
#include "KivTestWait.h"

using namespace std::chrono_literals;

namespace {

// Builds a user from its index so that columns sort differently: ages rise with i while surnames
// fall. Index 0 gives Zed, no name, Surname9, age 18 and no picture; index 1 gives anna, Name1,
// Surname8, age 21 and a picture. Empty names and absent pictures are thus part of the table as
// well.
KivContactData found(int i) {
    static const char* const nicks[] = {"Zed", "anna", "Boris", "kate", "Mike", "olga"};
    KivContactData u;
    u.setEmail(QStringLiteral("user%1@kiv.test").arg(i));
    u.setNick(nicks[i % 6]);
    u.setName(i % 3 ? QStringLiteral("Name%1").arg(i) : QString());
    u.setSurname(QStringLiteral("Surname%1").arg(9 - i));
    u.setSex(int8_t(1 + i % 2));
    u.setAge(18 + 3 * i);
    u.setStatus(i % 2 ? 1 : 9, QString());
    if (i % 2) {
        QImage picture(45, 45, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(40 * i, 120, 220));
        u.setAvatarSmall(picture);
    }
    return u;
}

// Joins the real form controller and both windows to stub services: the connection is reported as
// up, adding a contact does nothing, and the authorization answer is read from authShown_ at the
// moment of the call, so a test can flip it midway.
class SearchWindows : public ::testing::Test {
  protected:
    SearchWindows() {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        KivSearchContactWindowController::Services s;
        s.text = text_;
        s.results.text = text_;
        s.results.connected = [] { return true; };
        s.results.authorizationWindowShown = [this](const QString&) { return authShown_; };
        s.results.addContact = [](const KivContactData&) {};
        form_ = std::make_unique<KivSearchContactWindowController>(s);
        formWindow_ = std::make_unique<KivSearchContactWindow>(*form_, text_);
        connect();
    }
    // The results window is made only when the form controller announces its results controller,
    // so this must be connected before the first result is added. A later announcement would
    // replace the window held here.
    void connect() {
        QObject::connect(form_.get(), &KivSearchContactWindowController::resultsWindowCreated,
                         [this](KivContactSearchResultsWindowController* results) {
                             resultsWindow_ =
                                 std::make_unique<KivContactSearchResultsWindow>(*results, text_);
                         });
    }
    // Feeds users one by one, as a search does, with the flag true only for the last: for a count
    // of 6 that is i = 5. The pointer passed is to a local that lives for one turn of the loop.
    void showResults(int count) {
        for (int i = 0; i < count; ++i) {
            const KivContactData u = found(i);
            form_->addSearchContactResult(&u, i + 1 == count);
        }
        ASSERT_TRUE(resultsWindow_);
        ASSERT_TRUE(kivtest::waitUntil([&] { return resultsWindow_->isVisible(); }, 2s));
    }
    // Makes the folder itself, so each test can run alone, and lets events run before the grab so
    // that pending layout and painting are done.
    static void save(QWidget& window, const QString& name) {
        QDir().mkpath(KIV_SCREENSHOT_DIR);
        window.raise();
        kivtest::processEventsFor(300ms);
        const QString file = QDir(KIV_SCREENSHOT_DIR).filePath(name + ".png");
        ASSERT_TRUE(window.grab().save(file)) << file.toStdString();
        std::cout << "screenshot: " << file.toStdString() << "\n";
    }

    KivLanguage language_{"english"};
    // Reads language_ through this on each call, so it may be copied into the services but must
    // not be called after the fixture is gone.
    KivTextLookup text_ = [this](uint16_t n) { return language_.string(n); };
    bool authShown_ = false;
    // Declared before the windows that hold references to it, so that they are destroyed first.
    std::unique_ptr<KivSearchContactWindowController> form_;
    std::unique_ptr<KivSearchContactWindow> formWindow_;
    std::unique_ptr<KivContactSearchResultsWindow> resultsWindow_;
};

TEST_F(SearchWindows, AgeFieldsTakeTwoDigitsAndCountriesFillRegions) {
    formWindow_->show();
    // Found by position, the sixth line edit in child order; a line edit added ahead of it in the
    // form would shift this index.
    auto* age = formWindow_->findChildren<QLineEdit*>().at(5);
    // Typed key by key: a and b are refused, 1 and 2 are taken, and 3 no longer fits in the two
    // places.
    QTest::keyClicks(age, "a1b23");
    EXPECT_EQ(age->text(), "12");
    auto* country = formWindow_->findChild<QComboBox*>("country");
    auto* region = formWindow_->findChild<QComboBox*>("region");
    // Selected by the country's stored number, not by its row, so the order of the list doesn't
    // matter here.
    country->setCurrentIndex(country->findData(24));
    EXPECT_EQ(region->count(), 91);
    EXPECT_TRUE(region->isEnabled());
    country->setCurrentIndex(country->findData(82));
    EXPECT_EQ(region->count(), 0);
    EXPECT_FALSE(region->isEnabled());
}

TEST_F(SearchWindows, HeaderClickSortsAndTheGuardKeepsTheWindowOpen) {
    formWindow_->show();
    showResults(6);
    QTableView& table = resultsWindow_->table();
    // Emits the header's signal directly, which spares the test from working out where the column
    // lies on screen.
    table.horizontalHeader()->sectionClicked(KivContactSearchResultsModel::nick);
    // Boris comes first because capitals sort before small letters here: ignoring case, anna would
    // be on top. Zed was the first row added, so the check also shows that the rows moved.
    EXPECT_EQ(table.model()->index(0, KivContactSearchResultsModel::nick).data().toString(),
              "Boris");
    EXPECT_EQ(table.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    resultsWindow_->findChild<QPushButton*>("add")->click();
    // From here the authorization service answers yes, and the close request below must be refused
    // while it does.
    authShown_ = true;
    resultsWindow_->close();
    EXPECT_TRUE(resultsWindow_->isVisible());
    authShown_ = false;
}

TEST_F(SearchWindows, Screenshots) {
    // Starts from the form's current values, so fields not set below keep them.
    KivSearchInfo info = form_->info();
    info.nick = "anna";
    info.country = 24;
    info.region = 226;
    info.ageFrom = "18";
    info.ageTo = "30";
    info.showPhoto = true;
    info.storeResults = true;
    form_->setInfo(info);
    // Emitted by hand before the form is shown, so that listeners can take up the new values
    // before the picture.
    emit form_->infoChanged();
    formWindow_->show();
    save(*formWindow_, "search-form");
    showResults(6);
    resultsWindow_->table().horizontalHeader()->sectionClicked(KivContactSearchResultsModel::age);
    save(*resultsWindow_, "search-results");
    form_->searchResultsWindow()->switchViewButtonPressed(false);
    save(*resultsWindow_, "search-results-short");

    // Takes the user with a picture as a base; its age of 21 is replaced by 35 below.
    KivContactData someone = found(1);
    someone.setBirthday(QDate(1990, 7, 31));
    someone.setZodiac(5);
    someone.setAge(35);
    someone.setLocation("Testville");
    someone.setPhones({"79120000001", "79120000002"}, false);
    someone.setPhones({"79990000001"}, true);
    someone.setStatusDescription("at lunch");
    KivContactAnketaWindowController::Services s;
    s.text = text_;
    // Declared before the profile window that refers to it, so that the window is destroyed first.
    KivContactAnketaWindowController anketa(s, someone, 1);
    KivContactAnketaWindow profile(anketa, text_);
    profile.show();
    save(profile, "search-profile");
}

}  // namespace
