#pragma once
// TForm13 "Статус синхронизации": the controllers not yet synchronised with the server, as the
// server's syncrostat answer lists them.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace vessar::db { class Session; }
namespace vessar::ui { class StringGrid; }

namespace vessar::devices {

class SyncStatusDialog : public QDialog {
    Q_OBJECT
public:
    explicit SyncStatusDialog(QWidget* parent = nullptr);
    void SetDatabase(std::function<vessar::db::Session&()> session) { m_db = std::move(session); }

    // The query and the filling (the start timer and "Обновить состояние", which empties the
    // grid first).
    void updatestat();
    void onRefresh();

    vessar::ui::StringGrid* grid = nullptr; // "AdvStringGrid10"
    QLabel* countLabel = nullptr;           // the number after "Всего:"
    QPushButton* refreshButton = nullptr;   // "AdvGlowButton12"
    QTimer* startTimer = nullptr;           // 100 ms after the window is shown

protected:
    void showEvent(QShowEvent* e) override;

private:
    vessar::db::Session& db() const;
    std::function<vessar::db::Session&()> m_db;
};

// The opener of the devices toolbar's AdvToolBarButton78, the main window's AdvGlowButton67 and
// the button of the panel yanpanel: the window, modal.
void ShowSyncStatus(QWidget* parent);

} // namespace vessar::devices
