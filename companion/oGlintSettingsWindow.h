// The settings dialog: its controls mirror the settings store at every showing.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

class oGlintSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit oGlintSettingsWindow(QWidget* parent = nullptr);

public slots:
    void show();

private slots:
    void on_configNotificationsButton_clicked();
    void revertSettings();
    void saveSettings();

private:
    QCheckBox* mStartWithComputer = nullptr;
    QCheckBox* mDisplayNewsItems = nullptr;
    QCheckBox* mShowInfoWindowOnStartup = nullptr;
    QPushButton* mClearLoginDetails = nullptr;
};
