#pragma once
// "Поиск" (TForm3): the wait while the server looks for the controller at the typed address,
// resets it and registers it; closes with OK when it did (or made the virtual controller).
#include "devices/controlleradd.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vessar::devices {

class ControllerSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit ControllerSearchDialog(QWidget* parent = nullptr);

    // What the search asks the server for; set before showing.
    void setTarget(const QString& address, int port);
    // The id the server gave the virtual controller (after OK).
    QString virtualId() const { return run->virtualId(); }

    QLabel* stageLabel = nullptr;       // bold, "Идет поиск контроллера..."
    QProgressBar* progress = nullptr;   // 0..60, the elapsed "mm:ss"
    QPushButton* abortButton = nullptr; // "Прервать поиск"
    ControllerSearchRun* run = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void onFinished(SearchEnd end);

    QString m_address;
    int m_port = kDefaultControllerPort;
};

} // namespace vessar::devices
