#pragma once
// The camera register window of the " СВН Trassir" page (TForm62): in add mode the server access
// (panel 1), then the server's channels not yet in the register (panel 2); in edit mode one row's
// fields (panel 3). Made once and reused; modal without a nested event loop.
#include "video/trassirchannels.h"
#include "video/trassirclient.h"
#include "video/trassirregister.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace vessar::video {

class TrassirCameraWindow : public QDialog {
    Q_OBJECT
public:
    explicit TrassirCameraWindow(QWidget* parent = nullptr);

    // Add mode: panel 1 emptied of channels; `known` are the guids of every grid row.
    void openAdd(const QSet<QString>& known);
    // Edit mode for a row.
    void openEdit(const TrassirRegisterRow& row);

    // What the window hands back: the new rows (add) or the changed row (edit).
    std::function<void(const QVector<TrassirRegisterRow>& rows)> added;
    std::function<void(const TrassirRegisterRow& row)> edited;

    // ---- handlers
    void onNext();   // "Далее"
    void onAdd();    // "Добавить"
    void onChange(); // "Изменить"
    bool busy() const { return m_busy; }

    // ---- widgets
    QStackedWidget* panels;
    QLineEdit* serverEdit;
    QSpinBox* portSpin;
    QLineEdit* loginEdit;
    QLineEdit* passEdit;
    QPushButton* nextButton;
    QListWidget* channelList;
    QPushButton* addButton;
    QLineEdit* editName;
    QLineEdit* editServer;
    QSpinBox* editPort;
    QLineEdit* editLogin;
    QLineEdit* editPass;
    QLineEdit* editGuid;
    QPushButton* changeButton;

private:
    void showChannels(const QString& body);

    TrassirClient* m_client;
    QSet<QString> m_known;
    TrassirRegisterRow m_row;
    bool m_busy = false;
};

} // namespace vessar::video
