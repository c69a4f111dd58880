/*
 * Puts the pass print page on the card and tells it whose pass to show. load() turns the table row
 * into a person, reads the department colours, and then either switches the person on the print
 * page or loads that page afresh. The button only emits passWindowRequested().
 */
#include "people/ui/cardpasspage.h"

#include "printing/departmentcolors.h"
#include "printing/passperson.h"
#include "printing/ui/passprintpage.h"
#include "session/dbconnections.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::people {

CardPassPage::CardPassPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    passPage = new vessar::printing::PassPrintPage(page);
    v->addWidget(passPage);
    passWindowButton = new QPushButton(QStringLiteral("Напечатать пропуск на выбраного пользователя"), page);
    passWindowButton->setObjectName(QStringLiteral("AdvGlowButton70"));
    v->addWidget(passWindowButton, 0, Qt::AlignLeft);
    connect(passWindowButton, &QPushButton::clicked, this, [this] { emit passWindowRequested(); });
}

void CardPassPage::load(const QStringList& row, bool inCardLoad)
{
    using vessar::printing::PersonGrid;
    const auto person = vessar::printing::PassPersonFromRow(row, PersonGrid::PeopleTable);
    const auto colors = vessar::printing::LoadDepartmentColors(vessar::session::pFIBDatabase1());
    // The short way needs a page that was loaded in full once; a first card load, or a call
    // outside one, takes the other branch.
    if (inCardLoad && m_ready) {
        passPage->selectPerson(person, colors);
    } else {
        passPage->resetShown();
        passPage->loadForPerson(person, colors);
        m_ready = true;
    }
}

void CardPassPage::refreshPreview()
{
    // start() on a running timer begins the 50 ms again, so calls in quick succession put the
    // preview off.
    passPage->previewTimer()->setInterval(50);
    passPage->previewTimer()->start();
}

} // namespace vessar::people
