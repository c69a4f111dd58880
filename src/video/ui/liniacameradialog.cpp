/*
 * Leads the operator through three pages to add or edit one Linia camera in a grid row. In add
 * mode the path is server, camera list fetched over HTTP, then fields; in edit mode the list page
 * is skipped both ways. m_editRow decides the mode, so prepareAdd or prepareEdit has to run before
 * each showing of the window, which keeps its field values between uses. Nothing here writes to
 * the database: onApply changes grid cells and marks the row's State for a later save.
 */
#include "video/ui/liniacameradialog.h"

#include "platform/dialogs/messages.h"
#include "platform/text/timeidsource.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/workerwait.h"
#include "video/liniacameras.h"
#include "video/liniadigest.h"
#include "video/ui/liniaclient.h"
#include "video/ui/liniawindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vessar::video {

namespace {

QPushButton* LiniaDialogButton(const QString& caption, QWidget* parent, QHBoxLayout* row)
{
    auto* b = new QPushButton(caption, parent);
    row->addWidget(b);
    return b;
}

QSpinBox* LiniaPortSpin(QWidget* parent, int value)
{
    auto* s = new QSpinBox(parent);
    // The range has to come before the value: a new QSpinBox allows 0 to 99 and would cut 9780
    // down to 99.
    s->setRange(100, 9999);
    s->setValue(value);
    return s;
}

void SayInLiniaDialog(const QString& text, QWidget* parent)
{
    vessar::ui::message(text, QString(), vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok,
                        parent);
}

} // namespace

void PaintLiniaRow(vessar::ui::StringGrid* grid, int row)
{
    const QString state = grid->Cells(LiniaCameraDialog::State, row);
    // "d" is tested first; whatever other non-empty state there is gets the grey, so a new state
    // letter would look like an added or edited row.
    grid->SetRowColor(row, state == QLatin1String("d")   ? QColor(255, 206, 206)
                           : state.isEmpty()             ? QColor(Qt::white)
                                                         : QColor(230, 230, 230));
}

// The order in which the pages are added fixes their indexes 0, 1 and 2, which the handlers pass
// to setCurrentIndex. The grid is only referenced and must outlive the window's use.
LiniaCameraDialog::LiniaCameraDialog(vessar::ui::StringGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("TForm50"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    panels = new QStackedWidget(this);
    outer->addWidget(panels);

    // panel 1: the server
    auto* p1 = new QWidget(panels);
    auto* f1 = new QFormLayout(p1);
    serverEdit = new QLineEdit(QStringLiteral("localhost"), p1);
    portSpin = LiniaPortSpin(p1, 9780);
    webPortSpin = LiniaPortSpin(p1, 9786);
    loginEdit = new QLineEdit(p1);
    passwordEdit = new QLineEdit(p1);
    passwordEdit->setEchoMode(QLineEdit::Password);
    f1->addRow(QStringLiteral("Сервер СВН Линия:"), serverEdit);
    f1->addRow(QStringLiteral("Порт НП:"), portSpin);
    f1->addRow(QStringLiteral("Порт Web:"), webPortSpin);
    f1->addRow(QStringLiteral("Логин:"), loginEdit);
    f1->addRow(QStringLiteral("Пароль:"), passwordEdit);
    auto* r1 = new QHBoxLayout;
    r1->addStretch(1);
    QPushButton* next1 = LiniaDialogButton(QStringLiteral("Далее"), p1, r1);
    f1->addRow(r1);
    panels->addWidget(p1);

    // panel 2: the server's cameras
    auto* p2 = new QWidget(panels);
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(new QLabel(QStringLiteral("Выберите камеру:"), p2));
    cameraList = new QListWidget(p2);
    v2->addWidget(cameraList, 1);
    auto* r2 = new QHBoxLayout;
    r2->addStretch(1);
    QPushButton* back2 = LiniaDialogButton(QStringLiteral("Назад"), p2, r2);
    QPushButton* next2 = LiniaDialogButton(QStringLiteral("Далее"), p2, r2);
    v2->addLayout(r2);
    panels->addWidget(p2);

    // panel 3: the camera's fields
    auto* p3 = new QWidget(panels);
    auto* f3 = new QFormLayout(p3);
    nameEdit = new QLineEdit(p3);
    indexSpin = new QSpinBox(p3);
    indexSpin->setRange(0, 999999);
    imageEdit = new QLineEdit(p3);
    videoEdit = new QLineEdit(p3);
    descrEdit = new QPlainTextEdit(p3);
    descrEdit->setFixedHeight(60);
    f3->addRow(QStringLiteral("Наименование:"), nameEdit);
    f3->addRow(QStringLiteral("Индекс камеры:"), indexSpin);
    f3->addRow(QStringLiteral("Image-url:"), imageEdit);
    f3->addRow(QStringLiteral("Video-url:"), videoEdit);
    f3->addRow(QStringLiteral("Описание:"), descrEdit);
    auto* r3 = new QHBoxLayout;
    r3->addStretch(1);
    QPushButton* back3 = LiniaDialogButton(QStringLiteral("Назад"), p3, r3);
    QPushButton* check = LiniaDialogButton(QStringLiteral("Проверить"), p3, r3);
    applyButton = LiniaDialogButton(QStringLiteral("Добавить"), p3, r3);
    f3->addRow(r3);
    panels->addWidget(p3);

    connect(next1, &QPushButton::clicked, this, &LiniaCameraDialog::onConnectionNext);
    connect(back2, &QPushButton::clicked, this, &LiniaCameraDialog::onListBack);
    connect(next2, &QPushButton::clicked, this, &LiniaCameraDialog::onListNext);
    connect(back3, &QPushButton::clicked, this, &LiniaCameraDialog::onFieldsBack);
    connect(check, &QPushButton::clicked, this, &LiniaCameraDialog::onCheck);
    connect(applyButton, &QPushButton::clicked, this, &LiniaCameraDialog::onApply);
    setFixedSize(420, 300);
    // Gives a new window a defined mode and title, even before the caller prepares it.
    prepareAdd();
}

// The server, both ports and the login stay as last shown, so another camera of the same server
// needs less typing; the password has to be entered again.
void LiniaCameraDialog::prepareAdd()
{
    m_editRow = -1;
    panels->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Добавить камеру"));
    indexSpin->setValue(0);
    for (QLineEdit* e : {nameEdit, passwordEdit, imageEdit, videoEdit})
        e->clear();
    descrEdit->clear();
    applyButton->setText(QStringLiteral("Добавить"));
}

// The row must be 1 or more. Row 0 is the header, and editing() would take it for add mode.
void LiniaCameraDialog::prepareEdit(int row)
{
    m_editRow = row;
    panels->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Редактировать камеру"));
    // The row's cells are read by Column number; value() gives an empty string where the list is
    // too short.
    const QStringList c = m_grid->RowCells(row);
    nameEdit->setText(c.value(Name));
    serverEdit->setText(c.value(Server));
    portSpin->setValue(c.value(Port).toInt());
    // An empty cell would convert to 0, which the spin box raises to its minimum of 100, so the
    // usual web port is put in instead.
    webPortSpin->setValue(c.value(WebPort).isEmpty() ? 9786 : c.value(WebPort).toInt());
    indexSpin->setValue(c.value(Index).toInt());
    descrEdit->setPlainText(c.value(Descr));
    loginEdit->setText(c.value(Login));
    passwordEdit->setText(c.value(Password));
    imageEdit->setText(c.value(Image));
    videoEdit->setText(c.value(Video));
    applyButton->setText(QStringLiteral("Изменить"));
}

// Editing goes straight to the fields, as the camera is already known. Adding asks the server's
// web port for its cameras and fills the list from the answer.
void LiniaCameraDialog::onConnectionNext()
{
    if (serverEdit->text().isEmpty()) {
        SayInLiniaDialog(QStringLiteral("Укажите сервер"), this);
        return;
    }
    if (editing()) {
        panels->setCurrentIndex(2);
        return;
    }
    // The list page is shown emptied and locked before the request, so cameras of an earlier
    // server cannot be picked while the new answer is awaited.
    panels->setCurrentIndex(1);
    cameraList->clear();
    cameraList->setEnabled(false);
    QByteArray body;
    int status = 0;
    {
        vessar::ui::WaitCursor wait;
        // The fields are copied to strings here because widgets may be used only from the GUI
        // thread, not from the worker. With the defaults the result is "localhost:9786". The
        // worker writes status and body by reference, which holds only because the call waits for
        // it to end.
        const QString server = serverEdit->text() + QLatin1Char(':') + webPortSpin->text();
        const QString login = loginEdit->text();
        const QString password = passwordEdit->text();
        // The server may take seconds to answer: the request runs on a worker while the window
        // paints and live events come in; the operator's input waits for the list.
        vessar::session::RunOnWorkerAndWait(
            [&] { status = HttpGetDigest(server, QStringLiteral("/cameras"), login, password, &body); });
    }
    // The page stays on the empty, locked list. "Далее" still works from there and opens blank
    // fields, so a camera can be entered by hand when the server does not answer.
    if (status != 200) {
        SayInLiniaDialog(QStringLiteral("Не удалось подключиться к серверу СВН Линия. Ошибка: ") + QString::number(status), this);
        return;
    }
    for (const LiniaListedCamera& c : ParseLiniaCameraList(body)) {
        auto* item = new QListWidgetItem(c.name, cameraList);
        // onListNext reads the two addresses back by these same roles: UserRole for the image,
        // UserRole + 1 for the video.
        item->setData(Qt::UserRole, c.imageUri);
        item->setData(Qt::UserRole + 1, c.videoUri);
    }
    // Selecting the first camera gives onListNext a current item even if the operator clicks
    // nothing.
    if (cameraList->count() > 0) {
        cameraList->setEnabled(true);
        cameraList->setCurrentRow(0);
    }
}

// Copies the chosen camera into the fields. Going back and forward again overwrites a name or
// address changed by hand, while the index and description keep what was typed.
void LiniaCameraDialog::onListNext()
{
    panels->setCurrentIndex(2);
    if (QListWidgetItem* item = cameraList->currentItem()) {
        nameEdit->setText(item->text());
        imageEdit->setText(item->data(Qt::UserRole).toString());
        videoEdit->setText(item->data(Qt::UserRole + 1).toString());
        return;
    }
    // With no camera chosen, the fields start empty for manual entry.
    for (QLineEdit* e : {nameEdit, imageEdit, videoEdit})
        e->clear();
    descrEdit->clear();
    indexSpin->setValue(0);
}

void LiniaCameraDialog::onListBack()
{
    panels->setCurrentIndex(0);
}

void LiniaCameraDialog::onFieldsBack()
{
    // Mirrors onConnectionNext: an edit came from the server page, an addition from the list.
    panels->setCurrentIndex(editing() ? 0 : 1);
}

// Shared by onCheck and onApply. It stops at the first empty field with a message, so the caller
// just returns; only the name and server are required.
bool LiniaCameraDialog::fieldsValid()
{
    if (nameEdit->text().isEmpty()) {
        SayInLiniaDialog(QStringLiteral("Заполните поле \"Наименование\""), this);
        return false;
    }
    if (serverEdit->text().isEmpty()) {
        SayInLiniaDialog(QStringLiteral("Заполните поле \"Сервер\""), this);
        return false;
    }
    return true;
}

// Tries the camera with what the fields hold now, before anything is stored: first the Linia
// client with the archive arguments, then the live stream window. If no client file is found, the
// stream window is not opened either.
void LiniaCameraDialog::onCheck()
{
    if (!fieldsValid())
        return;
    const LiniaArchiveCamera camera{serverEdit->text(), loginEdit->text(), passwordEdit->text(), indexSpin->text()};
    if (!StartLiniaClient(this, LiniaArchiveArguments(camera), ObserverPathSave::WhenUnset))
        return;
    ShowLiniaWindow(parentWidget() ? parentWidget()->window() : nullptr,
                    LiniaStreamAddress(serverEdit->text(), webPortSpin->text(), videoEdit->text()), loginEdit->text(),
                    passwordEdit->text(), nameEdit->text(), QStringLiteral("11111"), 0);
}

// Writes the fields into the grid, as a new row or over the edited one, and closes the window.
// When a check fails the window stays open and the grid is unchanged.
void LiniaCameraDialog::onApply()
{
    if (!fieldsValid())
        return;
    const QString server = serverEdit->text();
    const QString port = portSpin->text();
    const QString index = indexSpin->text();
    if (!editing()) {
        // Row 0 is the header. A camera counts as a duplicate when server, port and index all
        // match as text: the same server and port with indexes 1 and 2 make two cameras.
        for (int row = 1; row < m_grid->RowCount(); ++row) {
            if (m_grid->Cells(Server, row) == server && m_grid->Cells(Port, row) == port
                && m_grid->Cells(Index, row) == index) {
                SayInLiniaDialog(QStringLiteral("Камера с такими параметрами уже есть в списке"), this);
                return;
            }
        }
        // The values must follow the order of the Column enum, since the position decides the
        // column. The seventh is a newly made Id and the tenth the State "n".
        const int row = m_grid->AddRow({nameEdit->text(), server, port, webPortSpin->text(), index,
                                        descrEdit->toPlainText(), vessar::text::MakeTimeId(), loginEdit->text(),
                                        passwordEdit->text(), QStringLiteral("n"), imageEdit->text(), videoEdit->text()});
        PaintLiniaRow(m_grid, row);
        accept();
        return;
    }
    const int row = m_editRow;
    // Id is left out on purpose of the list: the row keeps the one it was given when added. State
    // is handled below.
    const std::pair<Column, QString> values[] = {
        {Name, nameEdit->text()},   {Server, server},           {Port, port},
        {WebPort, webPortSpin->text()}, {Index, index},         {Descr, descrEdit->toPlainText()},
        {Login, loginEdit->text()}, {Password, passwordEdit->text()}, {Image, imageEdit->text()},
        {Video, videoEdit->text()}};
    for (const auto& [col, value] : values)
        m_grid->SetCells(col, row, value);
    // Only an unmarked row becomes "e". A row still marked "n" keeps that mark after an edit, so
    // it goes on counting as new.
    if (m_grid->Cells(State, row).isEmpty())
        m_grid->SetCells(State, row, QStringLiteral("e"));
    PaintLiniaRow(m_grid, row);
    accept();
}

} // namespace vessar::video
