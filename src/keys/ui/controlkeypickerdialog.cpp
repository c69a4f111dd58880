/*
 * Offers three ways to name a control key, one per tab, and turns the one on the open tab into
 * picked. prepare must run before each showing, as it clears the last result and loads the list.
 * The list page works through m_list, which calls back into fill for a range of rows and into the
 * error box on failure; search, sort order and the first load all go through reload. onPick reads
 * only the current tab, shows an error text without closing, and otherwise accepts.
 */
#include "keys/ui/controlkeypickerdialog.h"

#include "keys/ui/keyuitools.h"
#include "keys/ui/pagedpickergrid.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::keys {

namespace {

// Backspace, space, "-", ".", digits, Latin and Cyrillic letters.
QValidator* searchValidator(QObject* parent)
{
    // Ё and ё lie outside the ranges А-Я and а-я in Unicode, so they are listed apart.
    return new QRegularExpressionValidator(QRegularExpression(QString::fromUtf8("[ \\-.0-9A-Za-zА-Яа-яЁё]*")), parent);
}

} // namespace

ControlKeyPickerDialog::ControlKeyPickerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm40"));
    setWindowTitle(QString::fromUtf8("Выбор контрольного ключа"));
    resize(700, 460);
    auto* lay = new QVBoxLayout(this);
    noteLabel = named(new QLabel(QString::fromUtf8(
                                     "Выберите контрольный ключ, который будет использоваться для подтверждения доступа "
                                     "основного ключа.\nНажмите кнопку \"Отмена\" если контрольный ключ не нужен или вы "
                                     "выберете его позже."),
                                 this),
                      "Label2");
    noteLabel->setWordWrap(true);
    lay->addWidget(noteLabel);
    pager = named(new QTabWidget(this), "AdvOfficePager3");

    auto* listPage = new QWidget(pager);
    auto* lp = new QVBoxLayout(listPage);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QString::fromUtf8("Поиск:"), listPage));
    searchEdit = named(new QLineEdit(listPage), "Edit47");
    searchEdit->setValidator(searchValidator(searchEdit));
    bar->addWidget(searchEdit, 1);
    searchClearButton = named(new QToolButton(listPage), "AdvToolBarButton1");
    searchClearButton->setText(QStringLiteral("X"));
    bar->addWidget(searchClearButton);
    durationLabel = named(new QLabel(listPage), "Label3");
    bar->addWidget(durationLabel);
    lp->addLayout(bar);
    keyGrid = named(new ui::StringGrid(listPage), "AdvStringGrid5");
    keyGrid->SetHeaders({QString::fromUtf8("Ключ"), QString::fromUtf8("Пользователь"), QString::fromUtf8("Комментарий"),
                         QString()});
    keyGrid->SetColWidth(0, 170);
    keyGrid->SetColWidth(1, 220);
    keyGrid->HideColumn(3);
    keyGrid->SetStretchLastColumn(true);
    lp->addWidget(keyGrid, 1);
    pager->addTab(listPage, QString::fromUtf8(" Выбор из справочника ключей "));

    auto* typedPage = new QWidget(pager);
    auto* tp = new QHBoxLayout(typedPage);
    tp->addWidget(new QLabel(QString::fromUtf8("UID ключа:"), typedPage));
    typedEdit = named(new QLineEdit(typedPage), "Edit2");
    typedEdit->setMaxLength(20);
    // At most one dash with digits on either side or none, so half-typed input such as "12-" is
    // allowed here; ReadTypedControlKey judges the whole text when it is picked.
    typedEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*-?[0-9]*")), typedEdit));
    tp->addWidget(typedEdit, 1);
    typedClearButton = named(new QPushButton(QStringLiteral("X"), typedPage), "AdvGlowButton54");
    typedClearButton->setToolTip(QString::fromUtf8("очистить поля ввода"));
    tp->addWidget(typedClearButton);
    tp->setAlignment(Qt::AlignTop);
    pager->addTab(typedPage, QString::fromUtf8(" Ручной ввод "));

    auto* codePage = new QWidget(pager);
    auto* cp = new QVBoxLayout(codePage);
    codeLabel = named(new QLabel(codePage), "Label1");
    codeLabel->setAlignment(Qt::AlignCenter);
    QFont big = codeLabel->font();
    big.setPointSize(big.pointSize() * 2);
    codeLabel->setFont(big);
    codeLabel->setMinimumHeight(40);
    cp->addWidget(codeLabel);
    keypad = named(new QWidget(codePage), "AdvTouchKeyboard1");
    auto* kg = new QGridLayout(keypad);
    const char* keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "C", "<"};
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(keys[i]), keypad);
        b->setFocusPolicy(Qt::NoFocus); // physical keys do not reach the pad
        b->setMinimumSize(60, 40);
        // Three buttons to a row: "0" has index 9 and lands in row 3, column 0, "<" has index 11
        // and lands in column 2.
        kg->addWidget(b, i / 3, i % 3);
        // Each button keeps its own copy of its label, because i and the array are gone when it is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, k = QString::fromLatin1(keys[i])] { onKeypad(k); });
    }
    cp->addWidget(keypad, 0, Qt::AlignHCenter);
    cp->addStretch(1);
    pager->addTab(codePage, QString::fromUtf8(" Кодовая панель "));
    lay->addWidget(pager, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pickButton = named(new QPushButton(QString::fromUtf8("Выбрать"), this), "AdvGlowButton1");
    cancelButton = named(new QPushButton(QString::fromUtf8("Отмена"), this), "AdvGlowButton2");
    buttons->addWidget(pickButton);
    buttons->addWidget(cancelButton);
    lay->addLayout(buttons);

    searchTimer = named(new QTimer(this), "Timer1");
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(200);
    m_list = new PagedPickerGrid(keyGrid);
    m_list->fill = [this](int first, int last) { return fill(first, last); };
    m_list->failed = [this](const QString& text) { ShowFirebirdError(text, this); };

    connect(searchClearButton, &QToolButton::clicked, searchEdit, &QLineEdit::clear);
    // The helper gets reload, not its own loadFirst, so that a search also renews the arrow and
    // the duration.
    m_list->watchSearch(searchEdit, searchTimer, true, [this] { reload(); });
    connect(keyGrid, &ui::StringGrid::headerClicked, this, &ControlKeyPickerDialog::onHeaderClicked);
    connect(keyGrid, &ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        // Row 0 is the header, so a double click there picks nothing.
        if (row >= 1)
            onPick();
    });
    connect(typedClearButton, &QPushButton::clicked, this, [this] {
        typedEdit->clear();
        typedEdit->setFocus();
    });
    connect(pager, &QTabWidget::currentChanged, this, &ControlKeyPickerDialog::onPageChanged);
    connect(pickButton, &QPushButton::clicked, this, &ControlKeyPickerDialog::onPick);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ControlKeyPickerDialog::prepare()
{
    // Otherwise a cancelled window would still hold the key of the showing before.
    picked.reset();
    typedEdit->clear();
    codeLabel->clear();
    m_list->resetSearch();
    pager->setCurrentIndex(0);
    // Must precede reload, which uses the order for both the arrow and the query.
    m_descending = false;
    reload();
    // onPageChanged does not run when the list page was already open, so the focus is set here as
    // well.
    searchEdit->setFocus();
}

int ControlKeyPickerDialog::fill(int first, int last)
{
    // Filter and order go into the read itself, so they are not limited to the rows already in the
    // grid.
    const QVector<ControlKeyRow> rows =
        ReadControlKeys(session::pFIBDatabase1(), m_list->filter(), m_descending, first, last, WiegandView());
    // One row more than was read, for the header: 3 keys give 4 rows and rows[0] lands in grid row
    // 1. The returned count leaves the header out.
    keyGrid->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i)
        keyGrid->SetRowCells(i + 1, {rows[i].shown, rows[i].holder, rows[i].descr, QString()});
    return int(rows.size());
}

void ControlKeyPickerDialog::reload()
{
    keyGrid->SetHeaderIcon(0, style()->standardIcon(m_descending ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
    m_list->loadFirst();
    // Read after loadFirst, so that it shows this load and not the one before.
    durationLabel->setText(QString::number(m_list->lastDurationMs()) + QString::fromUtf8(" мс "));
}

void ControlKeyPickerDialog::onSearchTimer() { m_list->onSearchTimer(); }

void ControlKeyPickerDialog::onHeaderClicked(int col)
{
    if (col != 0)
        return;
    m_descending = !m_descending;
    reload();
}

void ControlKeyPickerDialog::onKeypad(const QString& key) { codeLabel->setText(KeypadPress(codeLabel->text(), key)); }

void ControlKeyPickerDialog::onPageChanged(int page)
{
    if (page == 0) {
        searchEdit->setFocus();
    } else if (page == 1) {
        // Opening this page or the keypad drops what was entered there before, so a forgotten
        // entry cannot be picked later.
        typedEdit->clear();
        typedEdit->setFocus();
    } else {
        codeLabel->clear();
    }
}

void ControlKeyPickerDialog::onPick()
{
    TypedControlKey key;
    switch (pager->currentIndex()) {
    case 0: {
        const int row = keyGrid->Row();
        // Without a row below the header there is nothing to pick, and the window stays open.
        if (row < 1)
            return;
        key.text = keyGrid->Cells(0, row);
        // The cell text itself becomes the key, so a row showing this mark is turned down.
        if (key.text == QLatin1String("*error*")) {
            ui::message(key.text, QString(), ui::Icon::None, {ui::Button::Ok}, ui::Button::Ok, this);
            return;
        }
        break;
    }
    case 1:
        key = ReadTypedControlKey(typedEdit->text(), WiegandView());
        break;
    default:
        // An empty keypad code counts as Cancel: picked stays empty.
        if (codeLabel->text().isEmpty()) {
            reject();
            return;
        }
        key = KeypadCodeKey(codeLabel->text(), WiegandView());
        if (key.error.isEmpty()) {
            QString shown = codeLabel->text();
            // Leading zeros go from the display only, as the key has already been made: "007"
            // turns into "7", and "000" stops at "0" because the last character is kept.
            while (shown.size() > 1 && shown.startsWith(QLatin1Char('0')))
                shown.remove(0, 1);
            codeLabel->setText(shown);
        }
        break;
    }
    if (!key.error.isEmpty()) {
        ShowKeyError(key.error, this);
        return;
    }
    // In another mode the window still accepts but picked stays empty, so a caller has to test
    // picked itself.
    if (callerMode == 100)
        picked = PickedKey{key.text, KeyType::Normal};
    accept();
}

} // namespace vessar::keys
