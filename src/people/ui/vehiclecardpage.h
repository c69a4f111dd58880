#pragma once
// One page of the vehicle card (" Добавить авто " or " Изменить / удалить авто "): the plate,
// make and model (growing while the operator types new ones), the documents and the notes. Both
// pages are made by this class; the documented names of the plate, VIN, make and model controls
// differ per page and are given by the section.
#include "people/vehicles.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace vessar::people {

class VehicleTextValidator;

struct VehicleCardNames {
    const char* plate;
    const char* vin;
    const char* make;
    const char* model;
};

class VehicleCardPage : public QWidget {
    Q_OBJECT
public:
    VehicleCardPage(const VehicleCardNames& names, QWidget* parent = nullptr);

    // The make list between "- нет -" and "- добавить другую -"; "- нет -" selected, models off.
    void setMakes(const QVector<CarName>& makes);
    // The page's fields empty (plate type first item, category "B", this year).
    void reset();
    // Shows a vehicle (the make's models are read for it).
    void show(const Vehicle& v);
    // The vehicle the fields describe (id 0).
    Vehicle vehicle() const;

    // Make and model choices; "- добавить другую -" asks for a new name.
    void onMakeChosen(int index);
    void onModelChosen(int index);

    QComboBox* plateType;
    QComboBox* country;
    QLineEdit* plate;
    QComboBox* make;
    QComboBox* model;
    QComboBox* color;
    QComboBox* type;
    QComboBox* category;
    QSpinBox* year;
    QLineEdit* vin;
    QLineEdit* passportSeries;
    QLineEdit* passportNumber;
    QLineEdit* certificateSeries;
    QLineEdit* certificateNumber;
    QLineEdit* policy;
    QDateEdit* policyDate;
    QPlainTextEdit* notes;

private:
    void loadModels(int makeId);
    void selectById(QComboBox* box, int id);
    VehicleTextValidator* m_plateRule;
};

// The ids of the special items of the make and model lists.
inline constexpr int kNoCarName = 0;
inline constexpr int kOtherCarName = 999999;

} // namespace vessar::people
