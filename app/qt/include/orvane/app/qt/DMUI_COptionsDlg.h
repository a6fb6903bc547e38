#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace orvane::app {

class DMUI_CSettings;
class OptionsHost;
class SettingsEffects;

// "Orvane Options": always on top, auto hide, and the floating status
// window's transparency, which it previews when the slider is released;
// "&Start Wizard" runs the setup wizard and ends the dialog as cancelled.
class DMUI_COptionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinTransparency = 20;
    static constexpr int kMaxTransparency = 100;

    DMUI_COptionsDlg(OptionsHost& host, QWidget* parent = nullptr);

    // Copy the three settings into the dialog and back.
    void setFrom(const DMUI_CSettings& settings);
    void getInto(DMUI_CSettings& settings);

    // Reads the controls; the slider and its label are enabled only while
    // auto hide is off.
    void updateControls();

    QCheckBox* alwaysOnTopBox() const { return alwaysOnTopBox_; }
    QCheckBox* autoHideBox() const { return autoHideBox_; }
    QSlider* transparencySlider() const { return slider_; }
    QLabel* transparencyLabel() const { return transparencyLabel_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* startWizardButton() const { return startWizardButton_; }

    int alwaysOnTop = 0;
    int autoHide = 0;
    int transparency = 0;

private:
    void showFields();
    void onSliderReleased();
    void onStartWizard();

    OptionsHost& host_;
    QCheckBox* alwaysOnTopBox_;
    QCheckBox* autoHideBox_;
    QLabel* transparencyLabel_;
    QSlider* slider_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* startWizardButton_;
};

// The frame's options command: the dialog edits a copy of the settings,
// which are applied (and saved only when something changed) on OK; any
// other end undoes the transparency preview.
void runOptionsCommand(QWidget* frame, DMUI_CSettings& settings, OptionsHost& host,
                       SettingsEffects& effects);

} // namespace orvane::app
