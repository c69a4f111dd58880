#pragma once
// The confirmation of a deletion, TForm75 "Удаление пользователя": the question and the box that
// moves the person to the archive. One dialog for the program, made at start-up.
#include <QDialog>

class QCheckBox;
class QLabel;

namespace vessar::people {

class PersonDeleteDialog : public QDialog {
    Q_OBJECT
public:
    explicit PersonDeleteDialog(QWidget* parent = nullptr);
    ~PersonDeleteDialog() override;
    // The program's dialog (made on first use).
    static PersonDeleteDialog* instance();

    // Sets the question and the box by the archive mode (1 ticked, 2 unticked, both disabled).
    void prepare(const QString& question, int deleteArchiveMode);

    QLabel* question;    // Label1
    QCheckBox* archive;  // CheckBox1
};

} // namespace vessar::people
