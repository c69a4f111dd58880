#pragma once
// Window TForm42 "Выбор схем доступа": the schemes one access of a person can still take; the held
// ones grey, the ones meeting a held controller light red, only the free ones can be ticked.
#include "access/schemepick.h"

#include <QDialog>

namespace vessar::ui { class StringGrid; }

namespace vessar::access {

class SchemePickerDialog : public QDialog {
    Q_OBJECT
public:
    // `heldIds`: the schemes the access holds; `restricted`: the operator's hidden schemes.
    SchemePickerDialog(const QVector<qint64>& heldIds, const QString& restricted, QWidget* parent = nullptr);

    // The ticked schemes in list order, after "Выбрать".
    QVector<PickableScheme> picked() const { return m_picked; }

    void onPick();
    void onTickAll(bool on);

private:
    vessar::ui::StringGrid* grid;
    QVector<PickableScheme> m_schemes;
    QVector<PickableScheme> m_picked;
};

// The line of a picked scheme on the access page: name, "[****] всегда", empty, empty, id.
QStringList PickedSchemeLine(const PickableScheme& scheme);

} // namespace vessar::access
