#pragma once
// The " СВН Линия " page of the modules section: add, edit and delete cameras in its table and
// save the register with the module switch.
#include <QObject>

class QPushButton;

namespace vessar::integration { class ModulesSectionPanel; }

namespace vessar::video {

class LiniaCameraDialog;

class LiniaPage : public QObject {
    Q_OBJECT
public:
    explicit LiniaPage(vessar::integration::ModulesSectionPanel& panel);
    // The page's controller, once built.
    static LiniaPage* of(vessar::integration::ModulesSectionPanel& panel);

    void onAddCamera();                 // AdvGlowButton170
    void onEditCamera();                // AdvGlowButton171, double click on a row
    void onDeleteCamera();              // AdvGlowButton172
    void saveCameraRegister();          // AdvGlowButton169

    // The camera window, made on first use; exec() is left to the caller of these.
    LiniaCameraDialog* cameraDialog();

    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;

    // Whether onAdd/onEdit run the window modally (tests drive it themselves).
    static void setModalRuns(bool on);

private:
    vessar::integration::ModulesSectionPanel& m_panel;
    LiniaCameraDialog* m_dialog = nullptr;
};

// Registers the page's extension (called by the video module's registration).
void RegisterLiniaPage();

} // namespace vessar::video
