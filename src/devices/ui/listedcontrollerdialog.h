#pragma once
// The GSM or CAN controllers the server knows and that are not yet in the system (TForm41): the
// list, and the add of the chosen one (addgprs on the plain command line, or addcan).
#include "devices/controlleradd.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::devices {

class ListedControllerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ListedControllerDialog(QWidget* parent = nullptr);

    // Mode, caption and the headers of columns 2 and 3; clears the result.
    void setMode(ListMode mode, const QString& caption, const QString& header2, const QString& header3);
    ListMode mode() const { return m_mode; }
    // The id of the added controller (after OK).
    QString addedId() const { return m_addedId; }

    // "Обновить".
    void onRefresh();
    // Double click on a row, or "Добавить выбранный контроллер" (grid row number).
    void onAddRow(int row);

    QWidget* listPanel = nullptr;
    QPushButton* refreshButton = nullptr;
    vessar::ui::StringGrid* grid = nullptr;
    QPushButton* addButton = nullptr;
    QProgressBar* progress = nullptr;   // 0..120 while a GSM add waits
    QTimer* progressTimer = nullptr;    // 1 s

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setAdding(bool on);
    void finishAdd(const QString& id);

    ListMode m_mode = ListMode::Gsm;
    QString m_addedId;
    GprsAddRun* m_gprs = nullptr;
};

} // namespace vessar::devices
