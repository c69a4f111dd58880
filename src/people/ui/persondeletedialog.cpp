/*
 * Builds the yes/no question shown before a person is deleted and keeps one shared dialog in
 * made(). The constructor and instance() fill that pointer and the destructor empties it. A caller
 * runs prepare() before each showing to set the text and the archive box.
 */
#include "people/ui/persondeletedialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::people {

namespace {
PersonDeleteDialog*& made()
{
    static PersonDeleteDialog* dialog = nullptr;
    return dialog;
}
} // namespace

PersonDeleteDialog* PersonDeleteDialog::instance()
{
    if (!made())
        made() = new PersonDeleteDialog;
    return made();
}

PersonDeleteDialog::PersonDeleteDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm75"));
    setWindowTitle(QStringLiteral("Удаление пользователя"));
    // The first dialog built, through instance() or directly, becomes the shared one; a later one
    // leaves it in place.
    if (!made())
        made() = this;
    auto* v = new QVBoxLayout(this);
    question = new QLabel(this);
    question->setObjectName(QStringLiteral("Label1"));
    question->setWordWrap(true);
    question->setMinimumWidth(380);
    archive = new QCheckBox(QStringLiteral("переместить пользователя в архивную таблицу"), this);
    archive->setObjectName(QStringLiteral("CheckBox1"));
    auto* yes = new QPushButton(QStringLiteral("Да"), this);
    yes->setObjectName(QStringLiteral("Button1"));
    auto* no = new QPushButton(QStringLiteral("Нет"), this);
    no->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    v->addWidget(question);
    v->addWidget(archive);
    v->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

PersonDeleteDialog::~PersonDeleteDialog()
{
    // Without this reset instance() would hand out a destroyed dialog; destroying a second copy
    // leaves the pointer alone.
    if (made() == this)
        made() = nullptr;
}

void PersonDeleteDialog::prepare(const QString& text, int deleteArchiveMode)
{
    question->setText(text);
    // Any other mode, such as 0, keeps the tick the box already has and lets the operator change
    // it.
    if (deleteArchiveMode == 1 || deleteArchiveMode == 2)
        archive->setChecked(deleteArchiveMode == 1);
    archive->setEnabled(deleteArchiveMode != 1 && deleteArchiveMode != 2);
}

} // namespace vessar::people
