#include "people/peopleexport.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/photoprocessing.h"
#include "platform/text/csv.h"
#include "platform/text/keynumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <limits>

namespace vessar::people {

using vessar::db::DbError;
using vessar::db::Session;

QStringList ExportFieldCaptions(const QStringList& propertyCaptions)
{
    QStringList c = {QStringLiteral("Идентификатор"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"),
                     QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Должность"),
                     QStringLiteral("Подразделение")};
    for (int i = 0; i < 4; ++i)
        c << propertyCaptions.value(i, QStringLiteral("Свойство #%1").arg(i + 1));
    c << QStringLiteral("Адрес рассылки") << QStringLiteral("Баланс") << QStringLiteral("Телефон")
      << QStringLiteral("E-mail") << QStringLiteral("Ключ 1") << QStringLiteral("Контрольный ключ 1")
      << QStringLiteral("Ключ 2") << QStringLiteral("Контрольный ключ 2") << QStringLiteral("Фотография");
    return c;
}

bool ExportFieldTickedAtStart(int position)
{
    return position >= 1 && position <= 15;
}

QString ExportQuery(const SqlConditions& conditions)
{
    QString sql = QStringLiteral(
        "SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,a.dop4,a.guest,"
        "a.web_login,a.web_pass,a.balance,a.DIST_DES,a.DIST_DAT,c.sname,a.phone,a.email FROM fb_usr a left join fb_dol "
        "b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id)");
    if (!conditions.where.isEmpty())
        sql += QLatin1Char(' ') + conditions.where;
    return sql;
}

namespace {

// The main query's column of each plain field (positions 1 to 15).
const int kColumnOf[16] = {-1, 0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 17, 16, 20, 21};

// A value as the import reads it back: no value is a null text, an empty text an empty one (the
// text file tells them apart); the balance in hundredths, as balances are kept, with a decimal
// comma and never an exponent.
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return BalanceExportText(v.toDouble());
    const QString s = v.toString();
    return s.isEmpty() ? QStringLiteral("") : s;
}

// A stored key number as the operator knows it: the unsigned value of its bit pattern.
QString keyText(qint64 number, bool wiegand)
{
    const QString decimal = QString::number(quint64(number));
    return wiegand ? vessar::text::KeyToWiegandText(decimal) : decimal;
}

// The keys of one person: key 1, control key 1, key 2, control key 2, each with whether it has a
// value, and for both accesses the order (by access number) of the key row that set them.
struct PersonKeys {
    std::array<qint64, 4> numbers{};
    std::array<bool, 4> present{};
    std::array<qint64, 2> order{};
    std::array<bool, 2> set{};

    // A key row read in any order: a row later in ascending access-number order (a missing
    // number first) overwrites an earlier one, as the reading in that order would; of rows with
    // the same number the one read later wins.
    void take(const db::Row& r)
    {
        const QVariant& dn = r.value(3);
        const size_t access = (!dn.isNull() && dn.toLongLong() == 2) ? 1 : 0;
        const qint64 rank = dn.isNull() ? std::numeric_limits<qint64>::min() : dn.toLongLong();
        if (set[access] && rank < order[access])
            return;
        set[access] = true;
        order[access] = rank;
        for (size_t i = 0; i < 2; ++i) {
            const QVariant& v = r.value(int(i) + 1);
            present[access * 2 + i] = !v.isNull();
            numbers[access * 2 + i] = v.isNull() ? 0 : v.toLongLong();
        }
    }
    QString text(int field, bool wiegand) const
    {
        return present[size_t(field)] ? keyText(numbers[size_t(field)], wiegand) : QString();
    }
};

} // namespace

ExportSummary CollectExportRows(Session& main, Session& image, const ExportRequest& request,
                                const std::function<void(int)>& rowCount,
                                const std::function<void(const QStringList&)>& onRow)
{
    ExportSummary summary;
    bool keysWanted = false;
    bool photoWanted = false;
    for (int f : request.fields) {
        keysWanted |= f >= ExportKey1 && f <= ExportControlKey2;
        photoWanted |= f == ExportPhoto;
    }
    // The count first, so the progress knows its end while the rows stream past unkept.
    int people = 0;
    if (rowCount) {
        people = main.scalar(QStringLiteral("SELECT count(*) FROM fb_usr a ") + request.conditions.where,
                             request.conditions.params, 0)
                     .toInt();
        rowCount(people);
    }

    // Keys of all the selected people in one statement, unsorted: each person's keys keep the
    // row of the highest access number per access as the per-person reading in access-number
    // order would (PersonKeys::take), without the server sorting every key first. Without
    // conditions every person is selected: the keys are read without joining the people, and
    // the keys of no listed person are never looked up.
    QHash<qint64, PersonKeys> keys;
    if (keysWanted) {
        keys.reserve(people); // about one person with keys a person, sized once
        QString sql = QStringLiteral("SELECT k.guid,k.id,k.cid,k.dn FROM fb_key k ");
        if (request.conditions.where.isEmpty())
            sql += QStringLiteral("WHERE ");
        else
            sql += QStringLiteral("JOIN fb_usr a ON (a.id=k.guid) ") + request.conditions.where + QStringLiteral(" AND ");
        sql += QStringLiteral("(k.dn<3 or k.dn is null)");
        main.queryEach(sql, request.conditions.params, [&](const db::Row& r) {
            keys[r.value(0).toLongLong()].take(r);
            return true;
        });
    }

    const QDir folder(request.photoFolder);
    main.queryEach(ExportQuery(request.conditions), request.conditions.params, [&](const db::Row& row) {
        const qint64 id = row.value(0).toLongLong();
        const PersonKeys* personKeys = nullptr;
        if (keysWanted) {
            const auto it = keys.constFind(id);
            personKeys = it == keys.constEnd() ? nullptr : &*it;
        }
        QStringList values;
        values.reserve(request.fields.size());
        for (int f : request.fields) {
            if (f >= ExportId && f <= ExportEmail) {
                values << valueText(row.value(kColumnOf[f]));
            } else if (f >= ExportKey1 && f <= ExportControlKey2) {
                values << (personKeys ? personKeys->text(f - ExportKey1, request.wiegand) : QString());
            } else if (f == ExportPhoto) {
                QString name;
                const db::Result photo = image.query(QStringLiteral("SELECT photo FROM uph WHERE userid=:user"),
                                                     {{QStringLiteral("user"), id}});
                if (!photo.isEmpty()) {
                    const QByteArray bytes = photo.value(0, 0).toByteArray();
                    const QString file = QString::number(id) + QStringLiteral(".jpg");
                    QImage img;
                    // The stored JPEG goes out as it is, once it is known to be a picture.
                    if (!bytes.isEmpty() && img.loadFromData(bytes)) {
                        QSaveFile out(folder.filePath(file));
                        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
                            name = file;
                    }
                    if (name.isEmpty()) {
                        qCWarning(lcPeople) << "export: photo of" << id << "not written";
                        ++summary.photosNotWritten;
                    }
                }
                values << name;
            }
        }
        onRow(values);
        ++summary.rows;
        return true;
    });
    return summary;
}

QString BalanceExportText(double balance)
{
    if (!std::isfinite(balance))
        return {};
    const auto hundredths = DecimalTextHalfEven(QString::number(balance, 'f', QLocale::FloatingPointShortest));
    return QString::number(hundredths.value_or(balance), 'f', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

QString ExportTextLine(const QStringList& values, QChar delimiter)
{
    return vessar::text::CsvLine(values, delimiter);
}

ExportSummary ExportPeopleToText(Session& main, Session& image, const ExportRequest& request, QChar delimiter,
                                 const QString& fileName, const std::function<void(int, int)>& progress, QString* error)
{
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось создать файл \"%1\": %2").arg(fileName, out.errorString());
        return {};
    }
    int total = 0;
    int written = 0;
    ExportSummary summary;
    try {
        summary = CollectExportRows(
            main, image, request, [&](int n) { total = n; },
            [&](const QStringList& values) {
                QString line = ExportTextLine(values, delimiter);
                line += QLatin1String("\r\n");
                out.write(line.toUtf8());
                ++written;
                if (progress)
                    progress(written, total);
            });
    } catch (const DbError& e) {
        out.cancelWriting();
        if (error)
            *error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Экспорт прерван"));
        return {};
    }
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, out.errorString());
        return {};
    }
    return summary;
}

QString ExportDurationText(qint64 seconds)
{
    return QStringLiteral("%1 мин. %2 сек.").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ExportSummaryText(const ExportSummary& summary, qint64 seconds)
{
    QString text = QStringLiteral("Экспорт завершен.\nЭкспортировано строк: %1\nВремя выполнения: %2")
                       .arg(summary.rows)
                       .arg(ExportDurationText(seconds));
    if (summary.photosNotWritten)
        text += QStringLiteral("\nНе удалось записать фотографий: %1").arg(summary.photosNotWritten);
    return text;
}

QByteArray RtfTable(const QVector<QStringList>& rows)
{
    auto escape = [](const QString& s) {
        QByteArray out;
        for (const QChar ch : s) {
            const ushort u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\n') {
                out += "\\line ";
            } else if (u == '\r') {
                continue;
            } else if (u < 0x80) {
                out += char(u);
            } else {
                // \uN takes a signed 16-bit number; "?" is what a reader without Unicode shows.
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
        return out;
    };
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    QByteArray doc = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\\fs20\n";
    const int width = columns ? std::max(1000, 9600 / columns) : 1000;
    for (int r = 0; r < rows.size(); ++r) {
        doc += "\\trowd\\trgaph70";
        for (int c = 0; c < columns; ++c)
            doc += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number((c + 1) * width);
        doc += '\n';
        for (int c = 0; c < columns; ++c) {
            doc += "\\pard\\intbl ";
            if (r == 0)
                doc += "\\b ";
            doc += escape(rows[r].value(c));
            if (r == 0)
                doc += "\\b0";
            doc += "\\cell\n";
        }
        doc += "\\row\n";
    }
    doc += "}\n";
    return doc;
}

} // namespace vessar::people
