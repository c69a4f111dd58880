#pragma once
// "Печать пропусков": passes for the person of the people table (source 1) or for the ticked
// people of the picker or the mass-operation window (sources 2 and 3), one pass each.
#include "printing/departmentcolors.h"
#include "printing/passperson.h"
#include "printing/ui/badgeform.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vessar::report {
class PreviewWindow;
}

namespace vessar::printing {

class ColorSelector;

enum class PassSource { PeopleTable = 1, Picker = 2, MassOperation = 3 };

class PassPrintDialog : public QDialog {
    Q_OBJECT
public:
    // Reads [badge] and the layout list once, as at program start.
    explicit PassPrintDialog(QWidget* parent = nullptr, const QString& templatesDir = {});

    // The people to print (in grid order) and where they come from; the opener then shows the
    // window modally.
    void setPeople(PassSource source, std::vector<PassPerson> people, DepartmentColors colors = {});

    // "Печать": stores [badge], closes the window and opens the passes in the preview window.
    vessar::report::PreviewWindow* onPrint();

    // The opener's entry: source 1 with the current row of the people table, 2 or 3 with the
    // ticked rows of those grids (their own column layout); shows the window modally.
    static void printRows(PassSource source, const QList<QStringList>& rows, QWidget* parent);

private:
    QColor colorOf(const PassPerson& person) const;

    BadgeForm m_form;
    QCheckBox* m_departmentColor;
    QString m_templatesDir;
    PassSource m_source = PassSource::PeopleTable;
    std::vector<PassPerson> m_people;
    DepartmentColors m_colors;
};

} // namespace vessar::printing
