// Settings dialog form; OK saves its controls into the settings store, Cancel reloads them.
#include "oGlintSettingsWindow.h"

#include "oGlintApplication.h"
#include "oGlintMainWindow.h"
#include "oGlintSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The box belongs to parent, which deletes it; the layout only places it. The object name lets the
// control be found among the dialog's children.
QCheckBox* addCheckBox(QWidget* parent, QLayout* layout, const char* name, const QString& text) {
    QCheckBox* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    layout->addWidget(box);
    return box;
}
}  // namespace

// Builds the controls without giving them values; show() fills them from the store before the
// dialog becomes visible.
oGlintSettingsWindow::oGlintSettingsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("oGlintSettingsWindow");
    setWindowTitle("Orbly Glint Settings");
    resize(317, 153);
    QVBoxLayout* layout = new QVBoxLayout(this);
    mStartWithComputer = addCheckBox(this, layout, "startWithComputer", "Start with Computer");
    mDisplayNewsItems = addCheckBox(this, layout, "displayNewsItems", "Display new News Items");
    // Although hidden, the box is still loaded and saved with the others, so OK writes the stored
    // choice back instead of resetting it.
    mDisplayNewsItems->hide();
    mShowInfoWindowOnStartup = addCheckBox(this, layout, "showInfoWindowOnStartup",
                                           "Show Didado Information Window on startup");

    QHBoxLayout* row = new QHBoxLayout();
    mClearLoginDetails = new QPushButton("Clear stored login details", this);
    mClearLoginDetails->setObjectName("clearLoginDetails");
    // Being checkable, the button only latches when clicked; the login is forgotten when OK makes
    // saveSettings read that state.
    mClearLoginDetails->setCheckable(true);
    row->addWidget(mClearLoginDetails);
    row->addStretch();
    QPushButton* notifications = new QPushButton("Notification Settings", this);
    // This name is part of the wiring: connectSlotsByName pairs it with
    // on_configNotificationsButton_clicked, so the two must be renamed together.
    notifications->setObjectName("configNotificationsButton");
    row->addWidget(notifications);
    layout->addLayout(row);

    QDialogButtonBox* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    layout->addWidget(buttons);
    // Slots run in the order they were connected, so the dialog closes first and its controls,
    // which outlive the closing, are read or reloaded afterwards.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &oGlintSettingsWindow::saveSettings);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::rejected, this, &oGlintSettingsWindow::revertSettings);
    // Looks up existing children by object name, so it has to come after the controls are created
    // and named.
    QMetaObject::connectSlotsByName(this);
}

// Hides QWidget::show, which is not virtual: a call through a QWidget or QDialog pointer skips the
// reload. Calling setVisible directly avoids recursing into this method.
void oGlintSettingsWindow::show() {
    revertSettings();
    setVisible(true);
}

void oGlintSettingsWindow::on_configNotificationsButton_clicked() {
    openInDesktopBrowser(oGlintApplication::settings()->pageUrl(oGlintSettings::AccountPage));
}

// Runs before each show() and after Cancel. It only reads the store, and the clear button is
// usable only while a remembered login exists.
void oGlintSettingsWindow::revertSettings() {
    oGlintSettings* settings = oGlintApplication::settings();
    mDisplayNewsItems->setChecked(settings->value("AlertOnBreakingNews").toBool());
    mStartWithComputer->setChecked(settings->value("StartWithWindows").toBool());
    mClearLoginDetails->setEnabled(settings->hasRememberedLogin());
    mShowInfoWindowOnStartup->setChecked(settings->value("ShowDidadoInfoOnStart").toBool());
}

void oGlintSettingsWindow::saveSettings() {
    oGlintSettings* settings = oGlintApplication::settings();
    if (mClearLoginDetails->isChecked())
        settings->forgetLogin();
    // Goes through setStartOnBoot rather than setValue, the same slot that the tray menu's tick
    // drives.
    settings->setStartOnBoot(mStartWithComputer->isChecked());
    settings->setValue("AlertOnBreakingNews", mDisplayNewsItems->isChecked());
    settings->setValue("ShowDidadoInfoOnStart", mShowInfoWindowOnStartup->isChecked());
}
