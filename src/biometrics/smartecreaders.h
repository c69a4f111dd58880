#pragma once
// The register of fingerprint readers (smartec_rds) and their binding to passage points
// (smartec_dvs): the page's grid rows and their save, the binding of one controller.
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::db { class Session; }

namespace vessar::biometrics {

// One row of the reader grid AdvStringGrid26, by its columns.
struct ReaderGridRow {
    QString id;      // 0
    QString name;    // 1
    QString server;  // 2
    QString port;    // 3
    QString marker;  // 5: "", "n", "e", "d"
    QString mode;    // 6
    QString ov9;     // 7: "1" / "0"
    static ReaderGridRow fromCells(const QStringList& cells);
    QStringList cells() const;
};

// The page save: the "smartec" switch and every marked row, in one transaction, so a failed
// write leaves the register and the switch as they were. Throws DbError.
void SaveReaderRegister(vessar::db::Session& db, bool moduleOn, const QVector<ReaderGridRow>& rows);

struct ReaderChoice {
    qint64 id = 0;
    QString name;
    QString server;
    int port = 4370;
};
// "SELECT id,name,server,port FROM smartec_rds WHERE ov9=1 ORDER BY name": the readers that can
// enrol a finger.
QVector<ReaderChoice> ReadEnrolmentReaders(vessar::db::Session& db);

struct ReaderBinding {
    qint64 rd1 = 0;
    qint64 rd2 = 0;
};
// The controller's smartec_dvs row (id without colons); zeros when there is none.
ReaderBinding ReadReaderBinding(vessar::db::Session& db, const QString& controller);
// Replaces the controller's row in one transaction; with both readers 0 the row is removed only.
void SaveReaderBinding(vessar::db::Session& db, const QString& controller, const ReaderBinding& binding);

} // namespace vessar::biometrics

namespace vessar::biometrics {

// What the binding page needs of a passage point: its direction (vor 1: reader No. 1 is the
// entry reader) and its type (9: a control board without readers).
struct PassagePoint {
    bool exists = false;
    int vor = 0;
    int type = 0;
};
PassagePoint ReadPassagePoint(vessar::db::Session& db, const QString& controller);

} // namespace vessar::biometrics
