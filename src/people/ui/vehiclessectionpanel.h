#pragma once
// The section "Автотранспорт": the table of vehicles, the card pager (add, edit / delete, the
// people bound to the vehicle, its photo) and the search in the table.
#include "people/vehicles.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }
namespace vessar::mainwindow { class ImageZoomView; }

namespace vessar::people {

class VehicleCardPage;

class VehiclesSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit VehiclesSectionPanel(QWidget* parent = nullptr);

    // The picker that binds people to the current vehicle (the employee picker); the users page
    // is reloaded after it returns.
    static void SetUserBinder(std::function<void(QWidget* parent, qint64 car)> binder);

    void OpenSection();                  // OpenVehicleSection
    void fillTable(qint64 selectId = 0); // FillVehicleTable
    void fillCombos();                   // FillVehicleCombos
    void loadCard();                     // zadt_4Timer
    void loadUsers();                    // LoadVehicleUsers
    void loadPhoto();                    // LoadVehiclePhoto

    void onAdd();
    void onSave();
    void onDelete();
    void onBindUser();
    void onUnbindUser();
    void onLoadPhoto(const QString& file);
    void onDeletePhoto();

    qint64 currentVehicle() const { return m_current; }

    vessar::ui::StringGrid* table;   // AdvStringGrid24
    QLabel* footer;
    QTabWidget* pager;               // AdvOfficePager18
    VehicleCardPage* addPage;
    VehicleCardPage* editPage;
    vessar::ui::StringGrid* users;   // AdvStringGrid22
    vessar::mainwindow::ImageZoomView* photo;
    QLineEdit* searchEdit;           // Edit101
    QTimer* cardTimer;               // zadt_4
    QTimer* searchTimer;             // fastsearch6

private:
    void onPageChanging(int index);
    Vehicle rowVehicle(int row) const;
    QVector<Vehicle> listed() const;

    qint64 m_current = 0;
    int m_cardRow = 0;
    bool m_usersLoaded = false;
    bool m_photoLoaded = false;
    int m_lastPage = 0;
    struct { int col = -1; int row = -1; } m_searchFrom;
};

// Takes the operator to the users section with the person selected, as its menu item would open
// it; false (nothing done) when the operator's menu has no users section.
bool OpenPersonInUsersSection(QWidget* from, const QString& personId);

} // namespace vessar::people
