#pragma once
// TForm51 "Добавить считыватель" / "Редактировать считыватель": one fingerprint reader of the
// register, its connection and Wiegand configuration check, and the way to its network settings.
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace vessar::biometrics {

class ReaderDialog : public QDialog {
    Q_OBJECT
public:
    enum EditMode { Add = 0, Edit = 1 };
    explicit ReaderDialog(QWidget* parent = nullptr);

    // Add: the defaults (name "Биометрический считыватель #" + rowCount, 192.168.1.201, 4370, mode 0;
    // the OV9 box keeps its state). Edit: the values of the row.
    void prepareAdd(int gridRowCount);
    void prepareEdit(const QString& name, const QString& ip, const QString& port, const QString& mode, const QString& ov9);
    // Asked on "Добавить": true when the register already has a row with this address and port.
    std::function<bool(const QString& ip, const QString& port)> isDuplicate;

    EditMode mode() const { return m_mode; }
    QString name() const;
    QString ip() const;
    int port() const;
    int readingMode() const;
    bool ov9() const;

    void onConfirm();         // AdvGlowButton1
    void onCheck();           // AdvGlowButton2 "Проверить"
    void onNetworkSettings(); // AdvGlowButton3

    QWidget* panel = nullptr;
    QLineEdit* nameEdit = nullptr;   // Edit1
    QLineEdit* ipEdit = nullptr;     // Edit2
    QSpinBox* portSpin = nullptr;    // SpinEdit1
    QComboBox* modeCombo = nullptr;  // ComboBox1
    QCheckBox* ov9Box = nullptr;     // CheckBox1
    QPushButton* confirmButton = nullptr;
    QPushButton* checkButton = nullptr;
    QPushButton* networkButton = nullptr;

private:
    EditMode m_mode = Add;
};

} // namespace vessar::biometrics
