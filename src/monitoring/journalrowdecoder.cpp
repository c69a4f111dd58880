/*
 * Turns a search row into the text cells of the journal grid. Decoding first copies the plain
 * columns, then settles the person text from the joined names, the key's issue history or a
 * bracketed key, and last fills the event cells by one path for terminal rows and another for
 * controller rows. Histories and event texts are kept in the decoder between rows, so repeated
 * keys and event kinds cost one look-up. The device check is separate: decoding does not apply it,
 * so the caller has to ask before it decodes.
 */
#include "monitoring/journalrowdecoder.h"

#include "monitoring/eventtext.h"
#include "monitoring/log.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/text/network.h"
#include "platform/text/timetext.h"
#include "session/workstationstate.h"

#include <QMap>

namespace vessar::monitoring {

namespace {

// Fields of a search row, in the statement's order.
enum Field {
    // The values are column positions, so this order and the select list must change together. The
    // search loop also reads the controller id by its bare position 6 (fDvs), and the fDop fields
    // must stay adjacent because decode steps through them by adding an index.
    fDt, fEvn, fEvnh, fUid, fEkey, fEkeyh, fDvs, fName, fVor, fUsr, fId, fFname, fLname, fSname, fDolz, fPodr,
    fMask, fTemp, fIntegMode, fTabNum, fDop1, fDop2, fDop3, fDop4, fBalance, fPhone,
};

// Null becomes an empty string. Doubles are written with up to 15 significant digits, so a whole
// number such as 1234567890 keeps its plain digits instead of turning into exponent form.
QString text(const vessar::db::Row& row, int field)
{
    const QVariant v = row.value(field);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString().trimmed();
}

QString hex2(int v)
{
    // Two digits is a minimum here, not a limit: 256 gives "100", which would lengthen a frame
    // name.
    if (v < 0 || v > 0xFF)
        return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // The high four bits pick the first digit and the low four the second: 30 is 1 and 14, so
    // "1E".
    const char16_t pair[2] = {digits[v >> 4], digits[v & 0xF]};
    return QString(reinterpret_cast<const QChar*>(pair), 2);
}

// HexToWiegandText without its exception: an old key that is no hexadecimal text keeps its own
// text.
QString wiegandOfUid(const QString& uid)
{
    try {
        // A conversion that yields no value also falls back to the uid, so both kinds of failure
        // give the same result.
        return vessar::text::HexToWiegandText(uid).value_or(uid);
    } catch (const vessar::text::ConversionError&) {
        return uid;
    }
}

} // namespace

// The position of each title is its JournalColumn value, so a new column has to be added in both
// places and in kJournalColumnCount.
QStringList JournalColumnTitles()
{
    return {QStringLiteral("Время"),     QStringLiteral("Контроллер"),    QStringLiteral("Событие"),
            QStringLiteral("Считыватель"), QStringLiteral("Пользователь"), QStringLiteral("Должность"),
            QStringLiteral("Подразделение"), QStringLiteral("uid"),        QStringLiteral("filename"),
            QStringLiteral("evid"),      QStringLiteral("dvs"),           QStringLiteral("reader"),
            QStringLiteral("Ключ"),      QStringLiteral("Табельный №"),   QStringLiteral("Св-во #1"),
            QStringLiteral("Св-во #2"),  QStringLiteral("Св-во #3"),      QStringLiteral("Св-во #4"),
            QStringLiteral("Телефон"),   QStringLiteral("Баланс"),        QStringLiteral("hik")};
}

QString TerminalResultText(int code)
{
    // Built once, on the first call, and only read afterwards, so decoders on different threads
    // can share it.
    static const QMap<int, QString> table{
        {0, QStringLiteral("допущен")},
        {16, QStringLiteral("не авторизован")},
        {17, QStringLiteral("card lost or cancelled")},
        {18, QStringLiteral("no door right")},
        {19, QStringLiteral("unlock mode error")},
        {20, QStringLiteral("valid period error")},
        {21, QStringLiteral("anti sneak into mode")},
        {22, QStringLiteral("forced alarm not unlocked")},
        {23, QStringLiteral("door NC status")},
        {24, QStringLiteral("AB lock status")},
        {25, QStringLiteral("patrol card")},
        {26, QStringLiteral("device is under intrusion alarm status")},
        {32, QStringLiteral("period error")},
        {33, QStringLiteral("unlock period error in holiday period")},
        {48, QStringLiteral("first card right check required")},
        {64, QStringLiteral("card correct, input password error")},
        {65, QStringLiteral("card correct, input password timed out")},
        {66, QStringLiteral("card correct, input fingerprint error")},
        {67, QStringLiteral("card correct, input fingerprint timed out")},
        {68, QStringLiteral("fingerprint correct, input password error")},
        {69, QStringLiteral("fingerprint correct, input password timed out")},
        {80, QStringLiteral("group unlock sequence error")},
        {81, QStringLiteral("test required for group unlock")},
        {82, QStringLiteral("ожидание лица")},
        {96, QStringLiteral("test passed, control unauthorized")},
        {97, QStringLiteral("card correct, input face error")},
        {98, QStringLiteral("card correct, input face timed out")},
        {99, QStringLiteral("repeat enter")},
        {100, QStringLiteral("unauthorized, requiring back-end platform identification")},
        {101, QStringLiteral("высокая температура")},
        {102, QStringLiteral("нет маски")},
        {103, QStringLiteral("get health code fail")},
        {104, QStringLiteral("No Entry because of yellow code")},
        {105, QStringLiteral("No Entry because of red code")},
        {106, QStringLiteral("health code is invalid")},
        {107, QStringLiteral("entry because of green code")},
        {112, QStringLiteral("get health code info")},
    };
    return table.value(code, QString::number(code));
}

// Code 0 at 36.6 with mask 2 gives "допущен [T=36.6°] В МАСКЕ". The temperature keeps three
// significant digits, and a null one arrives as 0 and is left out. Every mask value except 2, null
// included, reads as no mask.
QString TerminalEventText(int code, double temperature, int mask)
{
    QString out = TerminalResultText(code);
    if (temperature > 0)
        out += QStringLiteral(" [T=") + QString::number(temperature, 'g', 3) + QStringLiteral("°]");
    out += mask == 2 ? QStringLiteral(" В МАСКЕ") : QStringLiteral(" БЕЗ МАСКИ");
    return out;
}

// Here code is the row's evn and qualifier its evnh, the reverse of the argument order of
// eventTexts. Code 2 with qualifier 0 on 15 March 2024 at 14:30:05 gives the controller id
// followed by "_0F03180E1E05". An invalid time gives an empty name.
QString PhotoFrameName(const QString& dvs, const QDateTime& time, int code, int qualifier)
{
    auto in = [](int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); };
    const bool hasFrame = ((code == 2 || code == 4) && in(qualifier, {0, 1, 2, 5, 6, 7, 8, 207}))
        || ((code == 3 || code == 5) && qualifier == 0) || ((code == 0 || code == 1) && qualifier == 208)
        || (in(code, {9, 1, 2}) && qualifier == 9) || (code == 8 && (qualifier == 0 || qualifier == 10))
        || (code == 9 && qualifier == 0) || (code == 250 && qualifier == 250) || (code == 128 && qualifier == 255)
        || (code == 1 && qualifier == 0);
    if (!hasFrame || !time.isValid())
        return {};
    const QDate d = time.date();
    const QTime t = time.time();
    return dvs + QLatin1Char('_') + hex2(d.day()) + hex2(d.month()) + hex2(d.year() - 2000) + hex2(t.hour())
        + hex2(t.minute()) + hex2(t.second());
}

// The session is held by reference and must outlive the decoder.
JournalRowDecoder::JournalRowDecoder(vessar::db::Session& db, JournalDecodeOptions options)
    : m_db(db), m_options(std::move(options))
{
}

bool JournalRowDecoder::allowed(const QString& dvs) const { return JournalDeviceAllowed(m_options, dvs); }

// Both tests must pass: for operator type 3 the observer lists can still refuse a controller that
// allowedDevices admits, but they never admit one that it refuses.
bool JournalDeviceAllowed(const JournalDecodeOptions& options, const QString& dvs)
{
    if (!options.allowedDevices.isEmpty() && !vessar::session::DeviceAllowedIn(options.allowedDevices, dvs))
        return false;
    if (options.operatorType == 3
        && (vessar::session::ObserverDeniedIn(options.observerDeviceLists, 0, dvs)
            || vessar::session::ObserverDeniedIn(options.observerDeviceLists, 5, dvs)))
        return false;
    return true;
}

// Finds who held the key when the event happened. The history is loaded on the key's first use and
// kept even when it is empty, so a key without history is not queried again.
QString JournalRowDecoder::historyName(bool newStyle, const QString& key, const QDateTime& at)
{
    // The prefix keeps ids and uids apart in the one cache: id 15 is stored as "k15" and uid text
    // 15 as "u15".
    const QString cacheKey = (newStyle ? QStringLiteral("k") : QStringLiteral("u")) + key;
    auto it = m_history.find(cacheKey);
    if (it == m_history.end()) {
        // The key's whole history once; every later event of the key picks from it.
        QString sql;
        vessar::db::Params params;
        if (newStyle) {
            bool ok = false;
            // The id column is compared with a number, so key text that does not parse is looked
            // up as id 0.
            const qlonglong id = key.toLongLong(&ok);
            sql = QStringLiteral("SELECT att, usr_fn FROM fb_key_h WHERE id=:st ORDER by att DESC");
            params.set(QStringLiteral("st"), ok ? id : 0);
        } else {
            sql = QStringLiteral("SELECT att, usr_fn FROM fb_key_h WHERE uid=:st ORDER by att DESC");
            params.set(QStringLiteral("st"), key);
        }
        QVector<std::pair<QDateTime, QString>> rows;
        const vessar::db::Result r = m_db.query(sql, params);
        ++m_historyReads;
        for (const vessar::db::Row& row : r.rows)
            rows.push_back({row.value(0).toDateTime(), row.value(1).toString()});
        it = m_history.insert(cacheKey, rows);
    }
    // Rows come newest first, so the first issue before the event is the one in force. With issues
    // on 1 March and 10 May, an event on 5 April gets the March holder. An issue at exactly the
    // event's time does not count.
    for (const auto& [att, name] : *it)
        if (att.isValid() && att < at)
            return name;
    return {};
}

// The returned reference is good only until the next call, which may overwrite m_sensorTexts or
// move the hash entries, so the caller copies the texts at once.
const JournalRowDecoder::EventTexts& JournalRowDecoder::eventTexts(int evnh, int evn, int vor, const QString& sensorWords)
{
    EventTextOptions options;
    options.journal = true;
    options.brask1507Mode = m_options.brask1507Mode;
    auto make = [&] {
        const DecodedEvent decoded = DecodeEventText(evnh, evn, vor, sensorWords, options);
        return EventTexts{decoded.text, decoded.readerText, QString::number(decoded.readerSide)};
    };
    // A day holds thousands of events of a few kinds: each kind is decoded once per search. Only
    // the temperature events carry words of their own, and those are decoded every time.
    if (!sensorWords.isEmpty()) {
        m_sensorTexts = make();
        return m_sensorTexts;
    }
    // evnh takes the upper 32 bits and evn the lower: 3 and 2 give 12884901890. The unsigned cast
    // stops a negative evn from spreading its sign over the evnh half.
    const std::pair<qint64, int> key{(qint64(evnh) << 32) | quint32(evn), vor};
    auto it = m_eventTexts.find(key);
    if (it == m_eventTexts.end())
        it = m_eventTexts.insert(key, make());
    return *it;
}

QStringList JournalRowDecoder::decode(const vessar::db::Row& row)
{
    // All cells start empty, so whatever a branch below leaves unset shows as blank and the row
    // keeps its full width.
    QStringList c(kJournalColumnCount);
    const QDateTime dt = row.value(fDt).toDateTime();
    const QString dvs = text(row, fDvs);
    const QString ekey = text(row, fEkey);
    const QString ekeyh = text(row, fEkeyh);
    const QString uid = text(row, fUid);
    const int evn = row.value(fEvn).toInt();
    const int evnh = row.value(fEvnh).toInt();
    const int vor = row.value(fVor).toInt();
    const int origin = row.value(fIntegMode).toInt();
    const bool terminal = origin == 1;

    c[kJcUid] = text(row, fUsr);
    c[kJcEventId] = text(row, fId);
    c[kJcDvs] = dvs;
    c[kJcReaderSide] = QStringLiteral("0");
    c[kJcPosition] = text(row, fDolz);
    c[kJcDepartment] = text(row, fPodr);
    c[kJcTabNum] = text(row, fTabNum);
    for (int i = 0; i < 4; ++i)
        c[kJcProp1 + i] = text(row, fDop1 + i);
    c[kJcPhone] = text(row, fPhone);
    c[kJcBalance] = text(row, fBalance);
    QString key = vessar::text::SignedTextToUid(ekey);
    if (m_options.wiegandKeyView) {
        try {
            key = vessar::text::KeyToWiegandText(key);
        } catch (const vessar::text::ConversionError&) {
            // A terminal's card text need not be a number: it is shown as it came.
        }
    }
    c[kJcKey] = key;

    QString sensorWords;
    // A filled ekeyh marks a new-style row, whose holder is found through ekey; other rows go by
    // uid. This choice drives the no-person test, the history look-up and the bracketed fallback
    // alike.
    const bool newStyle = !ekeyh.isEmpty();
    const bool noPerson = newStyle ? ekey == QLatin1String("0") : uid == QLatin1String("000000000000");
    // On these controller events ekeyh carries sensor words, not part of a key.
    const bool sensorRow = !terminal && (evnh == 3 || evnh == 4) && (evn == 2 || evn == 3);
    if (!noPerson) {
        if (sensorRow) {
            sensorWords = ekeyh;
            // These cells were filled above from key and person fields, which mean nothing on a
            // sensor row.
            for (int col : {kJcPerson, kJcPosition, kJcDepartment, kJcUid, kJcKey})
                c[col].clear();
        } else {
            const QString fname = text(row, fFname), lname = text(row, fLname);
            // One of the two names is enough. The trim removes the spaces left at the ends by a
            // missing surname or patronymic.
            if (!fname.isEmpty() || !lname.isEmpty()) {
                c[kJcPerson] = (lname + QLatin1Char(' ') + fname + QLatin1Char(' ') + text(row, fSname)).trimmed();
            } else {
                // Old-style histories are looked up by the Wiegand form of the uid, not by the uid
                // as the row holds it.
                c[kJcPerson] = newStyle ? historyName(true, ekey, dt) : historyName(false, wiegandOfUid(uid), dt);
                if (c[kJcPerson].isEmpty())
                    c[kJcPerson] = newStyle ? QStringLiteral("[ключ: ") + c[kJcKey] + QLatin1Char(']')
                                            : QStringLiteral("[UID=") + wiegandOfUid(uid) + QLatin1Char(']');
            }
        }
    }

    // Any origin other than 1 and 2 counts as the event table.
    c[kJcSource] = terminal ? QStringLiteral("1") : origin == 2 ? QStringLiteral("2") : QStringLiteral("0");
    // Terminal rows skip the frame name and keep the reader side "0" set above.
    if (terminal) {
        c[kJcEvent] = TerminalEventText(evn, row.value(fTemp).toDouble(), row.value(fMask).toInt());
        c[kJcReader] = vor != 0 ? QStringLiteral("выход") : QStringLiteral("вход");
    } else {
        c[kJcFrame] = PhotoFrameName(dvs, dt, evn, evnh);
        const EventTexts& texts = eventTexts(evnh, evn, vor, sensorWords);
        c[kJcEvent] = texts.event;
        c[kJcReader] = texts.reader;
        c[kJcReaderSide] = texts.side;
    }
    c[kJcTime] = vessar::text::DayTimeText(dt);
    const QString name = text(row, fName);
    // A controller without a name is still identifiable by its id, shown as a MAC address.
    c[kJcController] = name.isEmpty() ? QStringLiteral("[MAC=") + vessar::text::FormatMac(dvs) + QLatin1Char(']') : name;
    return c;
}

} // namespace vessar::monitoring
