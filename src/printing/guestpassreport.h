#pragma once
// The guest pass: a main part and a stub turned a quarter, each with the guest's fields.
#include "platform/report/reportmodel.h"

#include <QStringList>

namespace vessar::printing {

// The template `guestReport` with MasterData1 and the documented memos.
vessar::report::Report GuestPassReport();

struct GuestPassFields {
    QString tabnum, fio, document, organisation, vehicle, letter, request;
};
// The fields of a people-table row (tab number 1, names 2-4, department 7, properties 9-12).
GuestPassFields GuestFieldsFromRow(const QStringList& row);
// Main-part texts get a leading blank (the large letter none); the stub copies the main part.
void FillGuestPass(vessar::report::Report& report, const GuestPassFields& fields);

} // namespace vessar::printing
