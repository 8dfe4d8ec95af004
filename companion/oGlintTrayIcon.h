// The tray icon and its menu.
#pragma once

#include <QMenu>
#include <QSystemTrayIcon>

class QAction;

class oGlintTrayIconMenu : public QMenu {
    Q_OBJECT
public:
    explicit oGlintTrayIconMenu(QWidget* parent = nullptr);

    // The menu keeps ownership of the action, so the pointer is valid only as long as the menu
    // lives.
    QAction* startWithComputerAction() const { return mStartWithComputer; }

private:
    QAction* mStartWithComputer = nullptr;
};

class oGlintTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    explicit oGlintTrayIcon(QObject* parent = nullptr);
    ~oGlintTrayIcon() override;

    oGlintTrayIconMenu* menu() const { return mMenu; }

public slots:
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);

private:
    // Created in the constructor and deleted in the destructor; pointers handed out by menu() end
    // with the icon.
    oGlintTrayIconMenu* mMenu = nullptr;
};
