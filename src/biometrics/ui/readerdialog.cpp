/*
 * Edits the connection data of one fingerprint reader and can test and configure the device itself
 * before the values are accepted. The caller runs prepareAdd or prepareEdit first, which also sets
 * the mode onConfirm looks at, and reads the values through the accessors after the dialog is
 * accepted. onCheck talks to the reader on a worker thread with one device object, from connecting
 * through judging the settings to writing them. onNetworkSettings hands address and port to a
 * second dialog and takes a changed address back. The dialog stores nothing itself.
 */
#include "biometrics/ui/readerdialog.h"

#include "biometrics/log.h"
#include "biometrics/readerdevice.h"
#include "biometrics/readerrecords.h"
#include "biometrics/ui/readermodal.h"
#include "biometrics/ui/readernetworkdialog.h"
#include "platform/dialogs/messages.h"
#include "session/workerwait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace vessar::biometrics {

using vessar::ui::Icon;

namespace {

// The hourglass and the disabled panel while a reader is being asked; both come back also when
// the check ends early.
struct BusyPanel {
    // Not owned; the widget has to outlive this object, whose destructor enables it again.
    QWidget* panel;
    explicit BusyPanel(QWidget* p) : panel(p)
    {
        panel->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyPanel()
    {
        // Qt keeps override cursors on a stack, so each set in the constructor needs exactly this
        // one restore.
        QApplication::restoreOverrideCursor();
        panel->setEnabled(true);
    }
};

} // namespace

ReaderDialog::ReaderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm51"));
    setWindowTitle(QStringLiteral("Добавить считыватель"));
    auto* v = new QVBoxLayout(this);
    // The input fields and the network button are children of this widget, so disabling it locks
    // them together during a device call.
    panel = new QWidget(this);
    auto* f = new QFormLayout(panel);
    nameEdit = new QLineEdit(panel);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    ipEdit = new QLineEdit(panel);
    ipEdit->setObjectName(QStringLiteral("Edit2"));
    portSpin = new QSpinBox(panel);
    portSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // setValue clamps to this range, so port() cannot return 0 or a number above 65535.
    portSpin->setRange(1, 65535);
    modeCombo = new QComboBox(panel);
    modeCombo->setObjectName(QStringLiteral("ComboBox1"));
    // The row position is the reading mode number that readingMode returns and prepareEdit
    // selects: 0 for print only, 1 for print or card. Reordering the texts would change the
    // meaning of stored modes.
    modeCombo->addItems({QStringLiteral("Только отпечаток"), QStringLiteral("Отпечаток или карта")});
    ov9Box = new QCheckBox(QStringLiteral("OV9"), panel);
    ov9Box->setObjectName(QStringLiteral("CheckBox1"));
    f->addRow(QStringLiteral("Наименование:"), nameEdit);
    f->addRow(QStringLiteral("IP-адрес:"), ipEdit);
    f->addRow(QStringLiteral("Порт:"), portSpin);
    f->addRow(QStringLiteral("Режим считывания:"), modeCombo);
    f->addRow(QString(), ov9Box);
    networkButton = new QPushButton(QStringLiteral("Изменить сетевые настройки считывателя"), panel);
    networkButton->setObjectName(QStringLiteral("AdvGlowButton3"));
    f->addRow(QString(), networkButton);
    v->addWidget(panel);
    auto* buttons = new QHBoxLayout;
    checkButton = new QPushButton(QStringLiteral("Проверить"), this);
    checkButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    confirmButton = new QPushButton(QStringLiteral("Добавить"), this);
    confirmButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    buttons->addWidget(checkButton);
    buttons->addStretch(1);
    buttons->addWidget(confirmButton);
    v->addLayout(buttons);
    connect(confirmButton, &QPushButton::clicked, this, &ReaderDialog::onConfirm);
    connect(checkButton, &QPushButton::clicked, this, &ReaderDialog::onCheck);
    connect(networkButton, &QPushButton::clicked, this, &ReaderDialog::onNetworkSettings);
    resize(460, 260);
}

void ReaderDialog::prepareAdd(int gridRowCount)
{
    m_mode = Add;
    setWindowTitle(QStringLiteral("Добавить считыватель"));
    // The count goes into the name as passed: 4 gives "#4".
    nameEdit->setText(QStringLiteral("Биометрический считыватель #") + QString::number(gridRowCount));
    portSpin->setValue(4370);
    ipEdit->setText(QStringLiteral("192.168.1.201"));
    modeCombo->setCurrentIndex(0);
    confirmButton->setText(QStringLiteral("Добавить"));
}

void ReaderDialog::prepareEdit(const QString& name, const QString& ip, const QString& port, const QString& mode, const QString& ov9)
{
    m_mode = Edit;
    setWindowTitle(QStringLiteral("Редактировать считыватель"));
    nameEdit->setText(name);
    ipEdit->setText(ip);
    // Text that is not a number becomes 0 in toInt, and the spin box raises that to its minimum,
    // 1.
    portSpin->setValue(port.toInt());
    bool ok = false;
    const int m = mode.toInt(&ok);
    // Falls back to row 0 unless the text is a number with a row of its own: "1" selects row 1,
    // while "", "-1" and "7" select row 0.
    modeCombo->setCurrentIndex(ok && m >= 0 && m < modeCombo->count() ? m : 0);
    ov9Box->setChecked(ov9 == QLatin1String("1"));
    confirmButton->setText(QStringLiteral("Изменить"));
}

QString ReaderDialog::name() const { return nameEdit->text(); }
QString ReaderDialog::ip() const { return ipEdit->text(); }
int ReaderDialog::port() const { return portSpin->value(); }
int ReaderDialog::readingMode() const { return modeCombo->currentIndex(); }
bool ReaderDialog::ov9() const { return ov9Box->isChecked(); }

void ReaderDialog::onConfirm()
{
    if (nameEdit->text().isEmpty()) {
        vessar::ui::message(QStringLiteral("Укажите Наименование"), windowTitle(), Icon::Warning);
        return;
    }
    if (ipEdit->text().isEmpty()) {
        vessar::ui::message(QStringLiteral("Укажите IP адрес"), windowTitle(), Icon::Warning);
        return;
    }
    // Only a new reader is tested: on editing, the row's own address and port could be found as a
    // duplicate. The callback is checked for being set first, because calling an empty
    // std::function throws.
    if (m_mode == Add && isDuplicate && isDuplicate(ipEdit->text(), QString::number(port()))) {
        vessar::ui::message(QStringLiteral("Считыватель с такими параметрами уже есть в списке"), windowTitle(), Icon::Warning);
        return;
    }
    accept();
}

void ReaderDialog::onCheck()
{
    // Read once, so the judgement and a later configuration use the same OV9 choice.
    const bool ov9Reader = ov9();
    if (ipEdit->text().isEmpty()) {
        vessar::ui::message(QStringLiteral("Укажите IP-адрес"), windowTitle(), Icon::Warning);
        return;
    }
    std::unique_ptr<ReaderDevice> dev;
    try {
        // The constructor reports a missing reader library by ReaderError, so the check ends here
        // before anything is sent.
        dev = std::make_unique<ReaderDevice>();
    } catch (const ReaderError& e) {
        qCWarning(lcBiometrics) << "reader check: no device object:" << e.message();
        vessar::ui::message(QStringLiteral("Библиотека для работы с биометрическими считывателями не установлена"), QStringLiteral("Ошибка"),
                            Icon::Critical);
        return;
    }
    // Address and port are copied out on the GUI thread, because the worker must not touch
    // widgets.
    const QString ip = ipEdit->text();
    const int p = port();
    bool connected = false;
    QString actual;
    {
        // The inner block ends the busy state before the first message appears. The lambda may
        // capture locals by reference since the call waits for it to finish.
        BusyPanel busy(panel);
        vessar::session::RunOnWorkerAndWait([&] {
            connected = dev->connectNet(ip, p);
            if (connected)
                for (const QString& option : CheckedOptions())
                    actual += dev->getOption(option).value_or(QString()) + QLatin1Char(',');
        });
    }
    if (!connected) {
        vessar::ui::message(QStringLiteral("Не удается подключиться к считывателю"), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    // The first two verdicts disconnect before their message, so the connection is not held while
    // the operator reads. Only NeedsConfiguration goes on with the connection open, because the
    // writes below use it.
    switch (JudgeSettings(actual, ov9Reader)) {
    case SettingsVerdict::Correct:
        dev->disconnect();
        vessar::ui::message(QStringLiteral("Соединение установлено и настройки считывателя верны."), QStringLiteral("Успешно"));
        return;
    case SettingsVerdict::PinWidthOnly:
        // The configuration cannot write the PIN width: offering it would leave the reader
        // "needing configuration" after every run.
        dev->disconnect();
        vessar::ui::message(QStringLiteral("Соединение установлено, настройки Wiegand верны, но ширина PIN (~PIN2Width) считывателя меньше 9.\n"
                                           "Установите её на самом считывателе: программа этот параметр не записывает."),
                            QStringLiteral("Настройки"), Icon::Warning);
        return;
    case SettingsVerdict::NeedsConfiguration:
        break;
    }
    const bool configure = vessar::ui::message(QStringLiteral("Соединение установлено, но необходимо настроить считыватель.\n"
                                                              "Выполнить настройку считывателя сейчас? Потребуется перезагрузка считывателя."),
                                               QStringLiteral("Настройки"), Icon::Question, {vessar::ui::Button::Yes, vessar::ui::Button::No},
                                               vessar::ui::Button::Yes, this) == vessar::ui::Button::Yes;
    if (configure) {
        QStringList failed;
        {
            BusyPanel busy(panel);
            vessar::session::RunOnWorkerAndWait([&] {
                // A failed option is noted and the remaining ones are still written; the restart
                // follows in either case, after the last write.
                for (const auto& [option, value] : ConfigurationWrites(ov9Reader))
                    if (!dev->setOption(option, value))
                        failed << option;
                dev->restart();
            });
        }
        // The worker has finished by now, so the list is read without a lock. Each failed option
        // gets its own message, and the note about the restart comes last.
        for (const QString& option : failed)
            vessar::ui::message(QStringLiteral("Ошибка настройки считывателя: ") + option, QStringLiteral("Ошибка"), Icon::Critical);
        vessar::ui::message(QStringLiteral("Дождитесь перезагрузки считывателя."), QStringLiteral("Выполнено"));
    }
    // Reached after both Yes and No; the device object itself is freed on return.
    dev->disconnect();
}

void ReaderDialog::onNetworkSettings()
{
    ReaderNetworkDialog dialog(this);
    // When prepare returns false the second dialog is not shown and the fields stay as they are.
    if (!dialog.prepare(ipEdit->text(), port()))
        return;
    RunReaderDialog(dialog);
    // An empty address means there is nothing to take over. Only the address is copied back; the
    // port field is left alone.
    if (!dialog.writtenAddress().isEmpty())
        ipEdit->setText(dialog.writtenAddress());
}

} // namespace vessar::biometrics
