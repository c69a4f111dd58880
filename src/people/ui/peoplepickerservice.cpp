/*
 * Lends one shared picker dialog to its openers: each call prepares it for the mode, runs it
 * modally or through the installed runner, and returns its result by value.
 */
#include "people/ui/peoplepickerservice.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "platform/dialogs/messages.h"

#include <QPointer>

namespace vessar::people {

namespace {

std::function<void(PeoplePickerDialog*)>& runner()
{
    static std::function<void(PeoplePickerDialog*)> r;
    return r;
}

} // namespace

PeoplePickerDialog* PeoplePicker()
{
    // QPointer turns null if the dialog is destroyed elsewhere, so the next call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<PeoplePickerDialog> d;
    if (!d)
        d = new PeoplePickerDialog;
    return d;
}

void SetPeoplePickerRunner(std::function<void(PeoplePickerDialog*)> r)
{
    runner() = std::move(r);
}

PickerResult OpenPeoplePicker(const PickerInput& input, QWidget* parent)
{
    PeoplePickerDialog* d = PeoplePicker();
    try {
        d->prepare(input);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "people picker list:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать список пользователей")), parent);
        return {};
    }
    if (runner()) {
        runner()(d);
        // A runner may return without closing the dialog, so the delayed box must be cancelled
        // here.
        d->cancelInfoBox();
    } else
        d->exec();
    return d->result();
}

} // namespace vessar::people
