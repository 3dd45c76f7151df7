/*
 * Drives the settings window through its real widgets and checks that what is entered gets stored
 * and shown again. Leaving a page or closing the window applies that page, so the tests change
 * controls, switch tabs or close, and then open a second window over a new controller. Both
 * controllers share the fixture's temporary data root and password store, which is how values pass
 * from one window to the next. A parameterized fixture repeats this for each control of a page,
 * and a last test takes pictures of the pages.
 */
#include "KivLanguage.h"
#include "KivPasswordStore.h"
#include "KivSettings.h"
#include "KivSettingsController.h"
#include "KivSettingsWindow.h"
#include "KivTestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

// Readable values in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace {

class SettingsWindowWidgets : public ::testing::Test {
  protected:
    // A window over a fresh settings controller, shown on its last page.
    struct Opened {
        // Declared before the window, which refers to it, so that the window is destroyed first.
        std::unique_ptr<KivSettingsController> settings;
        std::unique_ptr<KivSettingsWindow> window;
    };
    // Makes a new controller on each call, so a second opening shows what was stored and not what
    // an earlier controller held in memory. The window is built only after the proxy password has
    // been loaded, with up to 5 seconds allowed; built sooner, it could show the password field
    // without its value.
    Opened open() {
        Opened opened;
        opened.settings = std::make_unique<KivSettingsController>(root_, passwords_);
        EXPECT_TRUE(kivtest::waitUntil([&] { return !opened.settings->isProxyPasswordPending(); },
                                       std::chrono::seconds(5)));
        opened.window = std::make_unique<KivSettingsWindow>(
            *opened.settings, language_, [this](uint16_t n) { return language_.string(n); });
        opened.window->showWindow();
        return opened;
    }
    // Searches the whole window, so controls on pages not in front are found too. A missing name
    // is only recorded as a failure here, and callers use the result at once, so the name and the
    // widget type must both match.
    template <typename Widget>
    static Widget* control(KivSettingsWindow& window, const char* name) {
        auto* widget = window.findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Takes the identifier's position in the controller's list as the tab index, so the tabs must
    // stand in the same order as that list. Switching tabs is also what applies the page being
    // left.
    static void choosePage(KivSettingsWindow& window, const char* identifier) {
        auto* tabs = window.findChild<QTabWidget*>();
        tabs->setCurrentIndex(
            static_cast<int>(KivSettingsController::pageIdentifiers().indexOf(identifier)));
    }

    // Each member below is built from those above it, so their order matters; the folder comes
    // first and is removed last.
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};
    KivPasswordStore passwords_{root_, nullptr, KivPasswordCipher::Key{}};
    KivLanguage language_{"english"};
};

TEST_F(SettingsWindowWidgets, ControlsKeepTheirValuesAcrossCloseAndReopen) {
    {
        // The block ends the first window and its controller before the second pair is made, so
        // the checks after it can only see stored values.
        Opened opened = open();
        KivSettingsWindow& w = *opened.window;
        EXPECT_TRUE(control<QCheckBox>(w, "autoStart")->isChecked());
        EXPECT_EQ(control<QSpinBox>(w, "idleTime")->value(), 10);
        control<QCheckBox>(w, "awayWhenIdle")->setChecked(true);
        control<QSpinBox>(w, "idleTime")->setValue(25);
        choosePage(w, "tbiConnection");
        EXPECT_TRUE(opened.settings->getCommonSettings().awayWhenIdle)
            << "leaving a page applies it";
        auto* proxy = control<QComboBox>(w, "connProxy");
        // Chosen by the stored value and not by row, so the test holds if the entries are
        // reordered.
        proxy->setCurrentIndex(proxy->findData(KivProxySocks5));
        control<QLineEdit>(w, "connServer")->setText("proxy.test");
        control<QSpinBox>(w, "connPort")->setValue(1080);
        control<QCheckBox>(w, "connAuth")->setChecked(true);
        control<QLineEdit>(w, "connUsername")->setText("me");
        control<QLineEdit>(w, "connPassword")->setText("secret");
        choosePage(w, "tbiMessages");
        control<QSpinBox>(w, "msLoadHistoryMessagesCount")->setValue(30);
        control<QCheckBox>(w, "msUseEnterToSend")->setChecked(true);
        choosePage(w, "tbiNotifications");
        control<QLineEdit>(w, "pathBuzz")->setText("/sounds/buzz.wav");
        auto* scheme = control<QComboBox>(w, "soundScheme");
        scheme->setCurrentIndex(scheme->findData(2));
        control<QCheckBox>(w, "popupLetter")->setChecked(false);
        choosePage(w, "tbiLanguage");
        auto* languages = control<QComboBox>(w, "lngLanguage");
        languages->setCurrentIndex(languages->findData(1));
        choosePage(w, "tbiContacts");
        control<QCheckBox>(w, "csNoPhoto")->setChecked(true);
        // The contacts page is still in front, so its change is applied by closing and not by a
        // tab switch.
        EXPECT_TRUE(w.close());
    }
    Opened opened = open();
    KivSettingsWindow& w = *opened.window;
    // The window opens on the page that was in front when it was last closed.
    EXPECT_EQ(w.findChild<QTabWidget*>()->currentWidget()->objectName(), "tbiContacts");
    EXPECT_TRUE(control<QCheckBox>(w, "awayWhenIdle")->isChecked());
    EXPECT_EQ(control<QSpinBox>(w, "idleTime")->value(), 25);
    EXPECT_EQ(control<QComboBox>(w, "connProxy")->currentData().toInt(), KivProxySocks5);
    EXPECT_EQ(control<QLineEdit>(w, "connServer")->text(), "proxy.test");
    EXPECT_EQ(control<QSpinBox>(w, "connPort")->value(), 1080);
    EXPECT_EQ(control<QLineEdit>(w, "connPassword")->text(), "secret");
    EXPECT_EQ(control<QSpinBox>(w, "msLoadHistoryMessagesCount")->value(), 30);
    EXPECT_TRUE(control<QCheckBox>(w, "msUseEnterToSend")->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, "pathBuzz")->text(), "/sounds/buzz.wav");
    EXPECT_EQ(control<QComboBox>(w, "soundScheme")->currentData().toInt(), 2);
    EXPECT_FALSE(control<QCheckBox>(w, "popupLetter")->isChecked());
    EXPECT_EQ(control<QComboBox>(w, "lngLanguage")->currentData().toInt(), 1);
    EXPECT_TRUE(control<QCheckBox>(w, "csNoPhoto")->isChecked());
    EXPECT_EQ(opened.settings->getNotificationsSettings().pathBuzz, "/sounds/buzz.wav");
}

TEST_F(SettingsWindowWidgets, RefusedProxyPasswordKeepsTheWindowOpenOnItsPage) {
    Opened opened = open();
    KivSettingsWindow& w = *opened.window;
    choosePage(w, "tbiConnection");
    control<QCheckBox>(w, "connAuth")->setChecked(true);
    control<QLineEdit>(w, "connPassword")->setText("p@ss");
    // The @ in the password makes the connection page refuse to be applied, so the switch is
    // undone and the tab is back on the page with the problem.
    choosePage(w, "tbiMessages");
    auto* tabs = w.findChild<QTabWidget*>();
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tbiConnection");
    auto* problem = control<QLabel>(w, "problem");
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text(), language_.string(lng::kProxyPasswordHoldsAt));
    // Closing applies the page as well, so it is refused for the same reason and the window stays.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());

    // With the @ gone the same close succeeds, which shows that an earlier refusal doesn't block
    // later attempts.
    control<QLineEdit>(w, "connPassword")->setText("pass");
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(opened.settings->getConnectionSettings().connPassword, "pass");
}

// Each control of a page, changed alone to another value, is shown with that
// value after the window was closed and made again over a fresh controller,
// and no other control changed with it: each control is bound to its own key,
// which is stored and loaded.
class SettingsWindowPages : public SettingsWindowWidgets,
                            public ::testing::WithParamInterface<const char*> {
  protected:
    // The page's controls by name, each with the text of the value it shows.
    static QMap<QString, QString> values(QWidget& page) {
        QMap<QString, QString> shown;
        for (auto* box : page.findChildren<QCheckBox*>())
            shown[box->objectName()] = box->isChecked() ? "Y" : "N";
        for (auto* spin : page.findChildren<QSpinBox*>())
            shown[spin->objectName()] = QString::number(spin->value());
        // Spin boxes and editable combo boxes hold an inner line edit whose name Qt starts with
        // qt_; it is skipped because its owner is already listed.
        for (auto* edit : page.findChildren<QLineEdit*>())
            if (!edit->objectName().startsWith("qt_")) shown[edit->objectName()] = edit->text();
        for (auto* combo : page.findChildren<QComboBox*>())
            shown[combo->objectName()] = combo->currentText();
        return shown;
    }
    // Gives the named control a different value, whichever of the four kinds it is; lookups for
    // the other kinds find nothing. A spin box goes up by one, or to its minimum when already at
    // the maximum. A combo box takes the next entry and wraps, so index 2 of 3 goes to 0; it needs
    // at least two entries with different texts.
    static void change(QWidget& page, const QString& name) {
        if (auto* box = page.findChild<QCheckBox*>(name)) box->setChecked(!box->isChecked());
        if (auto* spin = page.findChild<QSpinBox*>(name))
            spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->minimum());
        if (auto* edit = page.findChild<QLineEdit*>(name)) edit->setText(edit->text() + "-changed");
        if (auto* combo = page.findChild<QComboBox*>(name))
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    }
    // Controls that move together on purpose.
    static bool coupled(const QString& a, const QString& b) {
        const QStringList sorting = {"csSortAlphabetically", "csSortByStatus"};
        return sorting.contains(a) && sorting.contains(b);
    }
    // Reads the page without bringing it to the front, since its widgets exist from the start, and
    // changes nothing.
    QMap<QString, QString> valuesAfterReopen() {
        Opened opened = open();
        return values(*opened.window->findChild<QWidget*>(GetParam()));
    }
};

TEST_P(SettingsWindowPages, EachControlKeepsItsOwnValue) {
    const QMap<QString, QString> defaults = valuesAfterReopen();
    ASSERT_FALSE(defaults.isEmpty());
    for (const QString& name : defaults.keys()) {
        QMap<QString, QString> changed;
        {
            Opened opened = open();
            choosePage(*opened.window, GetParam());
            QWidget& page = *opened.window->findChild<QWidget*>(GetParam());
            change(page, name);
            // Taken before closing, so it also records what a coupled control did in response to
            // the change.
            changed = values(page);
            // If the control had kept its default, the comparison after reopening would prove
            // nothing about storing it.
            ASSERT_NE(changed.value(name), defaults.value(name)) << name.toStdString();
            ASSERT_TRUE(opened.window->close());
        }
        const QMap<QString, QString> after = valuesAfterReopen();
        for (const QString& other : defaults.keys()) {
            // After csSortByStatus is changed, csSortAlphabetically is expected as it stood in the
            // changed page, while csNoPhoto must still have its default. The reference is bound to
            // a temporary, whose life it extends to the end of the loop turn.
            const QString& expected = other == name || coupled(name, other) ? changed.value(other)
                                                                            : defaults.value(other);
            EXPECT_EQ(after.value(other), expected)
                << "after changing " << name.toStdString() << ", " << other.toStdString();
        }
        // Done when no controller is alive that could write the file again; without it the next
        // control would start from this one's change.
        QFile::remove(root_.path(KivSettings::globalFile()));  // the defaults again
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, SettingsWindowPages,
                         ::testing::Values("tbiCommon", "tbiConnection", "tbiMessages",
                                           "tbiContacts", "tbiNotifications", "tbiAntispam",
                                           "tbiLanguage"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

// Pictures of every page for a person to look at (settings-*.png in the build
// tree's screenshots folder; KIV_TEST_XVFB=1 draws them on a virtual display).
TEST_F(SettingsWindowWidgets, ScreenshotsOfEveryPage) {
    Opened opened = open();
    KivSettingsWindow& w = *opened.window;
    const QString dir = QStringLiteral(KIV_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const QString& page : KivSettingsController::pageIdentifiers()) {
        choosePage(w, page.toLatin1().constData());
        // Lets the newly chosen page be laid out before it is grabbed.
        QCoreApplication::processEvents();
        // The page tbiCommon becomes settings-common.png.
        const QString file = dir + "/settings-" + page.mid(3).toLower() + ".png";
        ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
        std::cout << "screenshot: " << file.toStdString() << "\n";
    }
}

}  // namespace
