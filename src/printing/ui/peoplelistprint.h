#pragma once
// The people list print and the guest pass of the people table's current row.
#include <QList>
#include <QStringList>

class QWidget;

namespace vessar::report {
class PreviewWindow;
}

namespace vessar::printing {

class PeopleListPrint {
public:
    // "Печатать таблицу": the rows the people table shows now (grid rows without the header).
    static vessar::report::PreviewWindow* printTable(const QList<QStringList>& tableRows, QWidget* parent = nullptr);
    // "Печать пропуска": one guest pass for a guest's row (column 13 "1"); nothing for an employee.
    static vessar::report::PreviewWindow* printGuestPass(const QStringList& tableRow, QWidget* parent = nullptr);
};

} // namespace vessar::printing
