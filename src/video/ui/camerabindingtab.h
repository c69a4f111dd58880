#pragma once
// The controller page " СВН Trassir " / " СВН Линия": which camera of the video system each reader
// and the break-in alarm open, on which event kinds, and after how many seconds the pop-up closes.
// One class for both systems; "Применить" adds a binding row.
#include "devices/devicetable.h"
#include "video/camerabinding.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace vessar::video {

class CameraBindingTab : public QWidget {
    Q_OBJECT
public:
    CameraBindingTab(VideoSystem system, QWidget* parent = nullptr);

    // showtrassircam / showliniacam: the binding of the controller (id without colons; empty: none).
    void showBinding(const QString& dvs);
    // "Применить".
    void onApply();

    VideoSystem system() const { return m_system; }
    QString controller() const { return m_dvs; }
    // The camera choices (names and ids; "не назначена" with "0" is put first when missing).
    void setCameraChoices(const vessar::devices::ChoiceList& cameras);

    struct Reader {
        QGroupBox* panel;
        QComboBox* camera;
        QListWidget* kinds;    // only readers 1 and 2
        QCheckBox* breakIn;    // only the common camera
        QCheckBox* closeBox;   // "Закрывать окно через"
        QSpinBox* closeSeconds;
    };
    Reader readers[3]{}; // reader 1, reader 2, common
    QPushButton* applyButton;

private:
    void selectCamera(QComboBox* box, qint64 id);
    qint64 chosenCamera(QComboBox* box) const;
    void setCloseSeconds(Reader& r, int seconds);
    int closeSecondsOf(const Reader& r) const;
    vessar::devices::ChoiceList cameraChoices();

    VideoSystem m_system;
    QString m_dvs;
    QString m_vtype;
    bool m_ownChoices = false;
};

} // namespace vessar::video
