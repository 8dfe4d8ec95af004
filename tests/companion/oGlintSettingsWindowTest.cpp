// The settings dialog and the tray menu against the settings store.
#include "oGlintApplication.h"
#include "oGlintSettings.h"
#include "oGlintSettingsWindow.h"
#include "oGlintTrayIcon.h"
#include "testCompanion.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// The program's settings store is one per process: each test starts from its defaults.
struct DefaultSettings {
    // setStartOnBoot() is called instead of setValue() because it also writes the autostart entry,
    // which the tests look for on disk. The login is removed from the settings only; the keyring
    // map is a new, empty one for each test.
    DefaultSettings() {
        oGlintSettings* settings = oGlintApplication::settings();
        settings->remove("LoginDetails");
        settings->setStartOnBoot(true);
        settings->setValue("ShowDidadoInfoOnStart", true);
        settings->setValue("AlertOnBreakingNews", true);
    }
};

class GlintSettingsWindow : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the window and the menu already exist when the
    // keyring is replaced by the test's map.
    void SetUp() override {
        mSettings = oGlintApplication::settings();
        mSettings->setCredentialStore(std::make_unique<MemoryCredentialStore>(&mKeyring));
    }
    // Finds a box by its object name and gives null for an unknown one, so a renamed widget shows
    // up here at run time, not when compiling.
    QCheckBox* box(const char* name) { return mWindow.findChild<QCheckBox*>(name); }
    QPushButton* clearLogin() { return mWindow.findChild<QPushButton*>("clearLoginDetails"); }
    // Clicks the real button, so the dialog's own handling of Ok and Cancel runs as it would for a
    // user.
    void press(QDialogButtonBox::StandardButton which) {
        mWindow.findChild<QDialogButtonBox*>("buttonBox")->button(which)->click();
    }

    DefaultSettings mDefaults; // before the window and the menu read the settings
    QMap<QString, QString> mKeyring;
    oGlintSettings* mSettings = nullptr;
    oGlintSettingsWindow mWindow;
    oGlintTrayIconMenu mMenu;
};
}  // namespace

TEST_F(GlintSettingsWindow, OkStoresTheTicksAndTheTrayMenuFollows) {
    mWindow.show();
    EXPECT_TRUE(mWindow.isVisible());
    EXPECT_TRUE(box("startWithComputer")->isChecked());
    EXPECT_TRUE(box("showInfoWindowOnStartup")->isChecked());
    EXPECT_TRUE(box("displayNewsItems")->isChecked());
    // isHidden() is true for a widget that was itself hidden, even in a visible window. The news
    // box is such a widget, yet it still carries its setting, which must come through Ok
    // unchanged.
    EXPECT_TRUE(box("displayNewsItems")->isHidden());
    EXPECT_FALSE(clearLogin()->isEnabled());
    EXPECT_TRUE(mMenu.startWithComputerAction()->isChecked());

    box("startWithComputer")->setChecked(false);
    box("showInfoWindowOnStartup")->setChecked(false);
    press(QDialogButtonBox::Ok);
    EXPECT_FALSE(mWindow.isVisible());
    EXPECT_FALSE(mSettings->value("StartWithWindows").toBool());
    EXPECT_FALSE(mSettings->value("ShowDidadoInfoOnStart").toBool());
    EXPECT_TRUE(mSettings->value("AlertOnBreakingNews").toBool());
    EXPECT_FALSE(QFile::exists(oGlintSettings::runEntryPath()));
    // Nothing touched the menu; its tick follows the settings store that the dialog has just
    // written.
    EXPECT_FALSE(mMenu.startWithComputerAction()->isChecked());
}

TEST_F(GlintSettingsWindow, CancelLeavesTheSettingsAndTheNextShowingReloadsThem) {
    mWindow.show();
    box("startWithComputer")->setChecked(false);
    box("showInfoWindowOnStartup")->setChecked(false);
    press(QDialogButtonBox::Cancel);
    EXPECT_FALSE(mWindow.isVisible());
    EXPECT_TRUE(mSettings->value("StartWithWindows").toBool());
    // Read while the window is still hidden, so the tick is already back before the next showing.
    EXPECT_TRUE(box("startWithComputer")->isChecked());

    // Changes a box of the hidden window without Ok or Cancel. Showing the window has to read the
    // stored value again and overwrite this.
    box("showInfoWindowOnStartup")->setChecked(false);
    mWindow.show();
    EXPECT_TRUE(box("showInfoWindowOnStartup")->isChecked());
}

TEST_F(GlintSettingsWindow, ClearStoredLoginDetailsForgetsTheLoginOnOk) {
    // Plants a remembered login in its two halves, the user name in the settings and the password
    // in the keyring. It must be there before show(), which decides whether the button is enabled.
    mSettings->setValue("LoginDetails", QVariantMap{{"username", "ann"}});
    mKeyring["ann"] = "pw";
    mWindow.show();
    ASSERT_TRUE(clearLogin()->isEnabled());
    // The button is checkable: the click marks the login for removal, and the result is looked for
    // after Ok.
    clearLogin()->click();
    EXPECT_TRUE(clearLogin()->isChecked());
    press(QDialogButtonBox::Ok);
    EXPECT_FALSE(mSettings->hasRememberedLogin());
    EXPECT_TRUE(mKeyring.isEmpty());
    mWindow.show();
    EXPECT_FALSE(clearLogin()->isEnabled());
}

TEST_F(GlintSettingsWindow, TheTrayTickWritesAndRemovesTheAutostartEntry) {
    QAction* tick = mMenu.startWithComputerAction();
    // The defaults leave the action ticked, so the first trigger unticks it and removes the entry,
    // and the second brings both back.
    tick->trigger();
    EXPECT_FALSE(tick->isChecked());
    EXPECT_FALSE(mSettings->value("StartWithWindows").toBool());
    EXPECT_FALSE(QFile::exists(oGlintSettings::runEntryPath()));
    tick->trigger();
    EXPECT_TRUE(mSettings->value("StartWithWindows").toBool());
    EXPECT_TRUE(QFile::exists(oGlintSettings::runEntryPath()));

    // Separators have no text of their own and are written as "-", so that the comparison covers
    // the grouping as well as the order. The & marks the shortcut letter.
    QStringList texts;
    for (QAction* action : mMenu.actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(texts, QStringList({"Show &Didado Information...", "-", "Show &Settings...",
                                  "Start with &Computer", "-", "&Quit"}));
}
