#pragma once
// The main panel of section 18 "Общие зоны прохода": the list of zones, adding one, and the
// editor of a zone's name and controllers (moves are a working copy until "Изменить зону").
#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::access {

class CommonZonesPanel : public QWidget {
    Q_OBJECT
public:
    explicit CommonZonesPanel(QWidget* parent = nullptr);

    void OpenSection();
    void loadgznlist(std::optional<qint64> selectId = std::nullopt);
    void loadgzn2list(int row);

    void onAttach();
    void onDetach();

private:
    void onRowSelected(int row);
    void onAddZone();
    void onSaveZone();
    void onDeleteZone();
    qint64 currentZoneId() const;

    vessar::ui::StringGrid* zoneGrid;
    QTabWidget* pager;
    QLineEdit* newNameEdit;
    QPushButton* addButton;
    QLineEdit* nameEdit;
    QListWidget* zoneList;
    QListWidget* zoneIds;
    QListWidget* freeList;
    QListWidget* freeIds;
    QListWidget* storedIds;
    QPushButton* attachButton;
    QPushButton* detachButton;
    QPushButton* saveButton;
    QPushButton* deleteButton;
    bool loading = false;
};

} // namespace vessar::access
