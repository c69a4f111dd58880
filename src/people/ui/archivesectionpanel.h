#pragma once
// The section "Удаленные пользователи": the archive of deleted people through a filter, the
// restore of ticked people into the register and their purge.
#include "people/archivefilter.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class ArchiveFilterDialog;
class ArchiveMappingDialog;

class ArchiveSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveSectionPanel(QWidget* parent = nullptr);

    // The card print of an archived person (double click); set by the printing layer.
    static void SetArchivedCardPrinter(std::function<void(QWidget* parent, qint64 id)> printer);

    void loadList();     // "Показать пользователей"
    void onFilter();     // "Настроить фильтр"
    void tickAll(bool on);
    void onRestore();
    void onPurge();

    ArchiveFilterDialog* filterDialog(); // made on first use and kept
    ArchiveMappingDialog* mappingDialog();
    // Answers a mapping question (tests replace the dialog): department?, archived name ->
    // (chosen id, remember).
    std::function<std::pair<qint64, bool>(bool department, const QString& archivedName)> askMapping;

    vessar::ui::StringGrid* list; // AdvStringGrid34
    QLabel* footer;
    QPushButton* filterButton;    // AdvGlowButton164
    QLineEdit* searchEdit;        // Edit106
    QTimer* searchTimer;          // fastsearch7

private:
    QList<int> tickedRows() const;

    ArchiveFilterDialog* m_filter = nullptr;
    ArchiveMappingDialog* m_mapping = nullptr;
};

} // namespace vessar::people
