// Tray menu entries drive the application's slots; the start-with-computer tick follows the
// settings store.
#include "oGlintTrayIcon.h"

#include "companionResources.h"
#include "oGlintApplication.h"
#include "oGlintSettings.h"

#include <QAction>
#include <QCoreApplication>

namespace {
// The application's slots are reached by name: the menu also lives in programs whose
// application object is a plain one.
void callApplication(const char* slot) {
    QObject* application = QCoreApplication::instance();
    // indexOfSlot needs the full signature, such as "showMainWindow()", while invokeMethod takes
    // the bare name. An application object without the slot makes the call do nothing.
    if (application->metaObject()->indexOfSlot(QByteArray(slot) + "()") >= 0)
        QMetaObject::invokeMethod(application, slot);
}
}  // namespace

oGlintTrayIconMenu::oGlintTrayIconMenu(QWidget* parent) : QMenu(parent) {
    addAction(tr("Show &Didado Information..."), [] { callApplication("showMainWindow"); });
    addSeparator();
    addAction(tr("Show &Settings..."), [] { callApplication("showSettingsWindow"); });
    mStartWithComputer = addAction(tr("Start with &Computer"));
    mStartWithComputer->setCheckable(true);
    oGlintSettings* settings = oGlintApplication::settings();
    // The initial tick is set before toggled is connected, so building the menu does not write the
    // setting back.
    mStartWithComputer->setChecked(settings->value("StartWithWindows").toBool());
    // The two connections keep tick and store in step both ways. They cannot loop endlessly,
    // because toggled fires only when the checked state really changes.
    connect(mStartWithComputer, &QAction::toggled, settings, &oGlintSettings::setStartOnBoot);
    connect(settings, &oGlintSettings::setStartOnBootChecked, mStartWithComputer, &QAction::setChecked);
    addSeparator();
    addAction(tr("&Quit"), [] { QCoreApplication::quit(); });
}

oGlintTrayIcon::oGlintTrayIcon(QObject* parent) : QSystemTrayIcon(parent) {
    // Comes before the icon is created, since a ":/" path resolves only against registered
    // resources.
    loadCompanionResources();
    setIcon(QIcon(":/images/app.png"));
    // setContextMenu does not take ownership, and a QMenu can only have a widget as parent, so the
    // destructor deletes the menu.
    mMenu = new oGlintTrayIconMenu();
    setContextMenu(mMenu);
    connect(this, &QSystemTrayIcon::activated, this, &oGlintTrayIcon::trayIconActivated);
}

oGlintTrayIcon::~oGlintTrayIcon() {
    delete mMenu;
}

// Reasons other than a double click are ignored here; the context menu is opened by
// QSystemTrayIcon itself.
void oGlintTrayIcon::trayIconActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick)
        callApplication("showMainWindow");
}
