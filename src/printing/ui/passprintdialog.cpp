/*
 * Collects the settings for a batch of passes in a modal dialog and prints one pass per person.
 * printRows turns grid rows into people, loads the department colours, hands both over with
 * setPeople and runs the dialog; its print button leads to onPrint. That stores the settings,
 * closes the dialog, reads each person's keys and has PreparePasses turn the collected PassBuild
 * into a report for the preview. setPeople must come before printing, since onPrint works on the
 * stored people.
 */
#include "printing/ui/passprintdialog.h"

#include "platform/dialogs/messages.h"
#include "platform/report/ui/previewwindow.h"
#include "printing/log.h"
#include "printing/passprinting.h"
#include "printing/ui/colorselector.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vessar::printing {

PassPrintDialog::PassPrintDialog(QWidget* parent, const QString& templatesDir)
    : QDialog(parent), m_templatesDir(templatesDir.isEmpty() ? PassTemplatesDir() : templatesDir) {
    setObjectName(QStringLiteral("TPrintForm3"));
    setWindowTitle(QStringLiteral("Печать пропусков"));
    m_departmentColor = new QCheckBox(QStringLiteral("Цвет подразделения"), this);
    m_departmentColor->setObjectName(QStringLiteral("CheckBox1"));
    auto* print = new QPushButton(QStringLiteral("Печать"), this);
    print->setObjectName(QStringLiteral("AdvGlowButton70"));
    auto* form = new QFormLayout(this);
    m_form = BadgeForm::create(this, form, {"Edit1", "Edit2", "ComboBox1", "AdvOfficeColorSelector1", "ComboBox2"}, m_departmentColor);
    form->addRow(QString(), print);
    connect(print, &QPushButton::clicked, this, [this] { onPrint(); });

    const QStringList layouts = PassLayoutNames(m_templatesDir);
    m_form.fill(LoadBadgeSettings(static_cast<int>(layouts.size())), layouts);
}

void PassPrintDialog::setPeople(PassSource source, std::vector<PassPerson> people, DepartmentColors colors) {
    m_source = source;
    m_people = std::move(people);
    m_colors = std::move(colors);
}

// A department's colour also needs the box ticked, a layout index below FirstTemplate and an entry
// in the colour list. If one of these fails, the pass gets the colour chosen in the form.
QColor PassPrintDialog::colorOf(const PassPerson& person) const {
    // Only the picker sources take a department's colour, and only for people of a department.
    if (m_source != PassSource::PeopleTable && m_departmentColor->isChecked() && m_form.layout->currentIndex() < FirstTemplate)
        if (const auto c = ColorOfDepartment(m_colors, person.departmentId, true)) return *c;
    return m_form.color->color();
}

vessar::report::PreviewWindow* PassPrintDialog::onPrint() {
    m_form.store(this);
    const BadgeSettings s = m_form.settings();
    // accept() hides the dialog, but exec() returns only after this handler has finished, so the
    // form and m_people can still be read below.
    accept();
    PassBuild build;
    build.layout = s.layout;
    try {
        for (const auto& p : m_people) {
            PassVariables v;
            v.person = p;
            v.keys = ReadPassKeys(vessar::session::pFIBDatabase1(), p.id, false);
            v.company = s.company;
            v.phone = s.phone;
            v.extraLine = s.extraLine;
            v.cardPage = false;
            build.people.push_back(std::move(v));
        }
    } catch (const std::exception& e) {
        // One failed read drops the whole batch, so no preview opens with only part of the people.
        qCWarning(lcPrinting) << "keys not read:" << e.what();
        ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Не удалось прочитать ключи")), this);
        return nullptr;
    }
    build.colorOf = [this](const PassVariables& v) { return colorOf(v.person); };
    build.photoOf = PhotoReader(parentWidget());
    auto report = PreparePasses(m_templatesDir, m_form.layoutNames(), build, parentWidget());
    if (!report) return nullptr;
    // The preview gets the dialog's parent: printRows keeps the dialog on its stack, so a child of
    // the dialog would be destroyed with it.
    return vessar::report::PreviewWindow::show(report, windowTitle(), parentWidget());
}

void PassPrintDialog::printRows(PassSource source, const QList<QStringList>& rows, QWidget* parent) {
    std::vector<PassPerson> people;
    for (const auto& r : rows)
        people.push_back(PassPersonFromRow(r, source == PassSource::PeopleTable ? PersonGrid::PeopleTable : PersonGrid::Picker));
    DepartmentColors colors;
    try {
        colors = LoadDepartmentColors(vessar::session::pFIBDatabase1());
    } catch (const std::exception& e) {
        // Without the list every pass takes the chosen colour.
        qCWarning(lcPrinting) << "department colours not read:" << e.what();
    }
    PassPrintDialog dialog(parent);
    dialog.setPeople(source, std::move(people), std::move(colors));
    dialog.exec();
}

} // namespace vessar::printing
