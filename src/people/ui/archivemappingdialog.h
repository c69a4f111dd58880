#pragma once
// "Установить соответствие": while restoring, the operator maps an archived position or
// department that no longer exists onto a current one (or none), optionally for the following
// people of the same run.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace vessar::people {

class ArchiveMappingDialog : public QDialog {
    Q_OBJECT
public:
    explicit ArchiveMappingDialog(QWidget* parent = nullptr);

    // Shows the position panel (false) or the department panel (true) for the archived name.
    void prepare(bool department, const QString& archivedName);
    // The chosen id: 0 for none or the organisation's root.
    qint64 chosenId() const;
    bool rememberChoice() const;

    QLabel* notice;
    QLabel* archivedPrompt;
    QLineEdit* archivedName;
    QLabel* choosePrompt;
    QComboBox* positions;
    QTreeWidget* departments;
    QCheckBox* remember;

private:
    bool m_department = false;
};

} // namespace vessar::people
