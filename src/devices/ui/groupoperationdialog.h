#pragma once
// TForm25: a group operation on controllers (full load, or one of the three modes) for all
// controllers or those of a tree section and its subsections, with a line per controller.
#include "devices/groupoperations.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vessar::db { class Session; }

namespace vessar::devices {

class GroupOperationDialog : public QDialog {
    Q_OBJECT
public:
    explicit GroupOperationDialog(QWidget* parent = nullptr);

    // Set by the opener before showing.
    GroupOperation operation = GroupOperation::FullLoad;
    qint64 section = 0;
    void SetDatabase(std::function<vessar::db::Session&()> session) { m_db = std::move(session); }

    // The work, run by the start timer once the window is shown.
    void runWork();
    QStringList lines() const;

    QLabel* titleLabel = nullptr;
    QListWidget* resultList = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* okButton = nullptr;   // "ОК"
    QTimer* startTimer = nullptr;      // 1000 ms, one tick

protected:
    void showEvent(QShowEvent* e) override;

private:
    vessar::db::Session& db() const;
    std::function<vessar::db::Session&()> m_db;
};

// The question of an opener (text and caption) for the operation on all controllers (section 0)
// or on a section.
std::pair<QString, QString> GroupOperationQuestion(GroupOperation op, qint64 section);

// An opener: the full-load right for a full load, the question, then the window (modal).
// Returns true when the window ran.
bool OpenGroupOperation(GroupOperation op, qint64 section, QWidget* parent,
                        std::function<vessar::db::Session&()> session = {});

} // namespace vessar::devices
