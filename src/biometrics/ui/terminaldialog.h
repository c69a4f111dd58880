#pragma once
// "Добавить терминал" / "Редактировать терминал" of a terminal family (TForm77 Hikvision, TForm47
// Dahua, ...; objectName, proposed name, port range and defaults, command word from the
// TerminalFamily): one terminal's name,
// address, credentials, controller and direction, checked against the page's other terminals;
// the server then connects to the terminal and reads its identity (getdvsstatus), and only a
// terminal that answers with its five identity lines is accepted. Nothing is stored here: the
// page copies the result into its grid.
#include "biometrics/hikvisionterminals.h"
#include "biometrics/terminalfamily.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vessar::biometrics {

class TerminalTaskWait;

class TerminalDialog : public QDialog {
    Q_OBJECT
public:
    explicit TerminalDialog(const TerminalFamily& family, QWidget* parent = nullptr);

    // 1: edit the page's row `editedRow` (index into rows), 0: add a terminal.
    int editMode = 0;
    // The show: the identity cleared, the controller list read, the fields from the edited row or
    // the defaults (the name numbered by the grid's row count, header included). Throws DbError.
    void prepare(const QVector<TerminalRow>& rows, int editedRow, int gridRowCount);
    // The confirm button: the checks in order, then getdvsstatus.
    void onConfirm();
    // The time limit of the identity request (10 s).
    int statusTimeoutMs = 10000;

    // What the page reads after OK.
    QString nameText() const;
    QString ipText() const;
    QString portText() const;
    QString loginText() const;
    QString passwordText() const;
    QString controllerText() const;
    int directionIndex() const;
    TerminalIdentity identity;

    QWidget* fieldsPanel;        // disabled while the server is asked
    QLineEdit* nameEdit;         // Edit1
    QLineEdit* ipEdit;           // Edit2
    QSpinBox* portSpin;          // SpinEdit1
    QLineEdit* loginEdit;        // Edit3
    QLineEdit* passwordEdit;     // Edit4
    QComboBox* controllerBox;    // ComboBox1
    QComboBox* directionBox;     // ComboBox2
    QPushButton* confirmButton;  // "Добавить" / "Изменить"
    QPushButton* cancelButton;
    TerminalTaskWait* statusWait;

    // Closed during a request: the request is dropped and the window's busy state ends with it.
    void reject() override;

private:
    void onIdentity(const QString& params);
    void endRequest();
    const TerminalFamily& m_family;
    QVector<TerminalRow> m_rows;
    int m_editedRow = -1;
};

} // namespace vessar::biometrics
