#pragma once
// The fire panel's share of the page " Юнитроник 496М " of "Модули и интеграция": "Обновить список
// устройств" fetches the panel's object list through the server, "Сохранить изменения" stores the
// module switch and, after a fetch, the list (one transaction).
#include <QObject>
#include <QPointer>

#include <memory>

class QPushButton;

namespace vessar::ui { class WaitCursor; }

namespace vessar::integration {

class ModulesSectionPanel;
class UnitronikClient;

class UnitronikPage : public QObject {
    Q_OBJECT
public:
    explicit UnitronikPage(ModulesSectionPanel& panel);
    ~UnitronikPage() override;
    // The page's part of a modules section panel, or nullptr.
    static UnitronikPage* of(ModulesSectionPanel& panel);

    // "Обновить список устройств" (AdvGlowButton222): asynchronous; fetchFinished() follows
    // (at once when the server is offline or a fetch is already running).
    void onFetchObjects();
    // "Сохранить изменения" (AdvGlowButton180).
    void saveUnitronikPage();
    bool isFetching() const;
    // The node pictures of the tree (a panel, devices, the two sensor kinds).
    void decorateTree();

    QPushButton* fetchButton = nullptr;

signals:
    void fetchFinished();

private:
    ModulesSectionPanel& m_panel;
    UnitronikClient* m_client = nullptr;
    std::unique_ptr<vessar::ui::WaitCursor> m_wait;
};

// Adds the page's part through RegisterModulePageExtension.
void RegisterUnitronikPage();

} // namespace vessar::integration
