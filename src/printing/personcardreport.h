#pragma once
// The person card print: the main fields of one person of the register or of the archive, the
// ticked ones printed as caption (bold) and value, with or without the photo.
#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QStringList>

#include <array>

namespace vessar::db {
class Session;
}

namespace vessar::printing {

enum class CardSource { Register, Archive };

// Fields 2 to 19 of the card; index 0 is field 2 ("Идентификатор:").
constexpr int kCardFields = 18;
constexpr int kDeletionDateField = 17; // "Дата удаления:", archive only

// The captions in print order, the four property captions of the session included.
std::array<QString, kCardFields> PersonCardCaptions();

struct PersonCardData {
    bool found = false;
    std::array<QString, kCardFields> values; // values[0] is the id given by the opener
};

PersonCardData ReadPersonCard(vessar::db::Session& main, qint64 personId, CardSource source);
// The person's photo (`uph` or `uph_del`), else the default picture (`uph` of userid 0), else empty.
QByteArray ReadCardPhoto(vessar::db::Session& image, qint64 personId, CardSource source);

// The text block of the ticked fields; values are escaped, only captions are bold.
QString PersonCardText(const std::array<QString, kCardFields>& captions, const std::array<QString, kCardFields>& values,
                       const std::array<bool, kCardFields>& ticked, CardSource source);
// Each field block of the text (for splitting it beside and below the photo).
QStringList PersonCardBlocks(const std::array<QString, kCardFields>& captions, const std::array<QString, kCardFields>& values,
                             const std::array<bool, kCardFields>& ticked, CardSource source);

// The one-page report: without a photo one growing block (Memo1) across the page; with one the
// picture (Picture1) at the top left, Memo1 beside it and Memo2 below it for the rest.
vessar::report::Report PersonCardReport(const QStringList& blocks, const QImage* photo);

} // namespace vessar::printing
