#pragma once
// Turns one row of the journal search into the 21 cells of the journal grid: the person text
// (with the key's issue history for rows without a person), the terminal texts, the
// photo-archive frame name and the journal form of the event text. It also applies the
// operator's device limits. One decoder serves one search: it reads each key's history once.
#include "platform/db/db.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

namespace vessar::monitoring {

// The grid's columns. kJcSource: "0" a row of fb_evn, "1" a terminal row of DAHUA_EVENTS, "2" a
// row of an archive table (hidden; the photo archive and the time edit go by it).
enum JournalColumn {
    kJcTime = 0, kJcController = 1, kJcEvent = 2, kJcReader = 3, kJcPerson = 4, kJcPosition = 5,
    kJcDepartment = 6, kJcUid = 7, kJcFrame = 8, kJcEventId = 9, kJcDvs = 10, kJcReaderSide = 11,
    kJcKey = 12, kJcTabNum = 13, kJcProp1 = 14, kJcPhone = 18, kJcBalance = 19, kJcSource = 20,
};
inline constexpr int kJournalColumnCount = 21;
QStringList JournalColumnTitles();

// What the decoder needs of the session (copied, so that a worker thread may decode).
struct JournalDecodeOptions {
    QString allowedDevices;        // comma-terminated ids; empty = every controller
    int operatorType = 0;
    QStringList observerDeviceLists;
    bool wiegandKeyView = false;
    bool brask1507Mode = false;
};

// The operator may see the controller's rows: inside AllowedDevices (when not empty) and, for an
// observer, in neither list 0 nor list 5.
bool JournalDeviceAllowed(const JournalDecodeOptions& options, const QString& dvs);

// The text of a terminal's result code (any code not in the table: its decimal number).
QString TerminalResultText(int code);
// Column 2 of a terminal row: the result text, " [T=..°]" when the temperature is above 0, then
// " В МАСКЕ" (mask 2) or " БЕЗ МАСКИ".
QString TerminalEventText(int code, double temperature, int mask);
// The frame name of an event that has pictures in the video server: controller id, "_", day,
// month, year - 2000, hour, minute, second as two upper-case hexadecimal digits each; empty for
// events without pictures.
QString PhotoFrameName(const QString& dvs, const QDateTime& time, int code, int qualifier);

class JournalRowDecoder {
public:
    // db: the search's connection for the key-history look-ups.
    JournalRowDecoder(vessar::db::Session& db, JournalDecodeOptions options);

    // False when the operator may not see the row's controller.
    bool allowed(const QString& dvs) const;
    // The 21 cells of a row of the search statement (fields in the statement's order).
    QStringList decode(const vessar::db::Row& row);

    // Key-history statements run so far (one per key per search).
    int historyReads() const { return m_historyReads; }

private:
    struct EventTexts {
        QString event, reader, side;
    };
    QString historyName(bool newStyle, const QString& key, const QDateTime& at);
    const EventTexts& eventTexts(int evnh, int evn, int vor, const QString& sensorWords);

    vessar::db::Session& m_db;
    JournalDecodeOptions m_options;
    // key -> (issue time, holder name), newest first
    QHash<QString, QVector<std::pair<QDateTime, QString>>> m_history;
    int m_historyReads = 0;
    // (evnh, evn) and the controller's reader orientation -> the texts of that kind of event
    QHash<std::pair<qint64, int>, EventTexts> m_eventTexts;
    EventTexts m_sensorTexts;
};

} // namespace vessar::monitoring
