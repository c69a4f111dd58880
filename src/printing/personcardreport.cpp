/*
 * Reads one person's fields and photo from the database and lays them out as a card.
 * ReadPersonCard fills an array parallel to the captions, PersonCardBlocks turns the ticked fields
 * into marked-up blocks, and PersonCardReport places these in one memo or splits them beside and
 * below the photo. The field index ties the steps together: captions, values and ticks must agree
 * on it.
 */
#include "printing/personcardreport.h"

#include "platform/db/db.h"
#include "platform/report/textblock.h"
#include "session/sessionstate.h"

#include <QDateTime>
#include <QImage>

namespace vessar::printing {

using namespace vessar::report;

namespace {
// The first sixteen columns must keep the order of archiveSql, because ReadPersonCard reads both
// queries through one table of column numbers. The left joins keep a person whose position or
// department has no matching row.
QString registerSql() {
    return QStringLiteral(
        "SELECT a.tabnum,a.lname,a.fname,a.sname,a.phone,a.email,a.dop1,a.dop2,a.dop3,a.dop4,a.web_login,a.balance,"
        "a.dist_des,a.dist_dat,b.name as dolztxt, c.name as podrtxt FROM fb_usr a left join fb_dol b  on (a.dolz=b.id) "
        "left join fb_pod c  on (a.podr=c.id) WHERE a.id=:id");
}
QString archiveSql() {
    return QStringLiteral(
        "SELECT tabnum,lname,fname,sname,phone,email,dop1,dop2,dop3,dop4,web_login,balance,dist_des,dist_dat,dolztxt,"
        "podrtxt,deldate FROM fb_usr_del WHERE id=:id");
}
QString photoSql(CardSource s) {
    return s == CardSource::Archive ? QStringLiteral("SELECT photo FROM uph_del WHERE userid=:id")
                                    : QStringLiteral("SELECT photo FROM uph WHERE userid=:id");
}

// Dates get a fixed day-first form. Fifteen significant digits keep binary rounding out of sight,
// so 0.1 prints as 0.1.
QString text(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}
} // namespace

std::array<QString, kCardFields> PersonCardCaptions() {
    const auto& s = vessar::session::state();
    return {QStringLiteral("Идентификатор:"), QStringLiteral("Табельный номер:"), QStringLiteral("Фамилия:"),
            QStringLiteral("Имя:"), QStringLiteral("Отчество:"), QStringLiteral("Должность:"),
            QStringLiteral("Подразделение:"), QStringLiteral("Телефон:"), QStringLiteral("E-mail:"),
            s.propCaption1() + QLatin1Char(':'), s.propCaption2() + QLatin1Char(':'),
            s.propCaption3() + QLatin1Char(':'), s.propCaption4() + QLatin1Char(':'),
            QStringLiteral("Логин для web:"), QStringLiteral("Баланс:"), QStringLiteral("Адрес рассылки:"),
            QStringLiteral("Срок рассылки до:"), QStringLiteral("Дата удаления:")};
}

PersonCardData ReadPersonCard(vessar::db::Session& main, qint64 personId, CardSource source) {
    PersonCardData d;
    d.values[0] = QString::number(personId);
    const auto r = main.query(source == CardSource::Archive ? archiveSql() : registerSql(), {{QStringLiteral("id"), personId}});
    if (r.isEmpty()) {
        // The id was filled in before the query, so it is cleared again to leave a person who was
        // not found with no values at all.
        d.values[0].clear();
        return d;
    }
    d.found = true;
    // Column of the query for fields 3 to 19.
    const int columns[] = {0, 1, 2, 3, 14, 15, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16};
    // Field 0 is the id and has no column, so field f takes columns[f - 1]: field 5, the position,
    // takes columns[4] = 14. The table needs exactly kCardFields - 1 entries.
    for (int f = 1; f < kCardFields; ++f) {
        const int c = columns[f - 1];
        // The register query ends at column 15, so the deletion date in column 16 stays empty
        // there instead of being read past the end of the row.
        if (c < static_cast<int>(r.rows[0].size())) d.values[f] = text(r.value(0, c));
    }
    return d;
}

QByteArray ReadCardPhoto(vessar::db::Session& image, qint64 personId, CardSource source) {
    auto r = image.query(photoSql(source), {{QStringLiteral("id"), personId}});
    // A missing row and an empty photo are treated alike. The default picture comes from the
    // register's table for an archived person too.
    if (r.isEmpty() || r.value(0, 0).toByteArray().isEmpty())
        r = image.query(photoSql(CardSource::Register), {{QStringLiteral("id"), 0}});
    return r.isEmpty() ? QByteArray() : r.value(0, 0).toByteArray();
}

QStringList PersonCardBlocks(const std::array<QString, kCardFields>& captions, const std::array<QString, kCardFields>& values,
                             const std::array<bool, kCardFields>& ticked, CardSource source) {
    QStringList blocks;
    for (int f = 0; f < kCardFields; ++f) {
        // A ticked deletion date is still dropped for a person of the register.
        if (!ticked[f] || (f == kDeletionDateField && source != CardSource::Archive)) continue;
        // Each block carries its own closing line breaks, so blocks can be joined without a
        // separator or split between two memos.
        blocks << QStringLiteral("<b>") + EscapeMarkup(captions[f]) + QStringLiteral("</b><br>") + EscapeMarkup(values[f]) +
                      QStringLiteral("<br><br>");
    }
    return blocks;
}

QString PersonCardText(const std::array<QString, kCardFields>& captions, const std::array<QString, kCardFields>& values,
                       const std::array<bool, kCardFields>& ticked, CardSource source) {
    return PersonCardBlocks(captions, values, ticked, source).join(QString());
}

Report PersonCardReport(const QStringList& blocks, const QImage* photo) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"));
    // The picture is 60 high; 62 leaves a gap of 2 and is also where Memo2 starts.
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), photo ? 62 : 10);
    b.rowCount = 1;
    // The band has to grow together with its stretching memos.
    b.stretch = true;
    auto block = [&](const char* name, QRectF rect) -> Memo& {
        Memo& m = b.add<Memo>(QString::fromLatin1(name), rect);
        m.markup = true;
        m.literal = true; // values are the person's own texts, not report variables
        m.stretch = true;
        m.font = Memo::defaultFont(13);
        return m;
    };
    if (!photo) {
        block("Memo1", {0, 0, 190, 10}).text = blocks.join(QString());
        return r;
    }
    Picture& pic = b.add<Picture>(QStringLiteral("Picture1"), {0, 0, 45, 60});
    pic.image = *photo;
    pic.center = false;
    Memo& beside = block("Memo1", {48, 0, 142, 60});
    // The fixed height is the limit the loop below measures against, so this memo must not grow as
    // the others do.
    beside.stretch = false;
    // Blocks go beside the picture while they fit; the rest continues below it.
    int i = 0;
    QString text;
    // The split falls between whole blocks, at the first one that does not fit. With six blocks of
    // which four fit, i ends at 4 and blocks 4 and 5 go below. If even the first is too tall,
    // Memo1 stays empty and everything goes below.
    for (; i < blocks.size(); ++i) {
        const QString next = text + blocks[i];
        if (MeasureMemoHeight(beside, next) > beside.rect.height() && !text.isEmpty()) break;
        if (MeasureMemoHeight(beside, next) > beside.rect.height()) break;
        text = next;
    }
    beside.text = text;
    // When all blocks fitted, i equals the size and mid gives an empty list, so Memo2 is added
    // with an empty text.
    block("Memo2", {0, 62, 190, 10}).text = blocks.mid(i).join(QString());
    return r;
}

} // namespace vessar::printing
