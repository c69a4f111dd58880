#pragma once
// Enrolling a finger on a network reader: a temporary reader user takes the print, its template
// is read back as text and the temporary user removed again. The steps around the progress window
// are split so the window can count the reader's events in between.
#include <QString>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::biometrics {

class ReaderDevice;

// The temporary user's number: 7777 unless a key has that number (user numbers are key numbers,
// so the enrolment would delete that key's holder from the reader), else the first free number
// above it. Throws DbError.
quint32 EnrolmentUserNumber(vessar::db::Session& db);

enum class EnrolStart { Started, NotConnected, UserFailed, StartFailed };
// Connects, clears the temporary user, registers it and starts the enrolment of the finger. On
// NotConnected nothing else happened; on UserFailed/StartFailed the caller still calls
// FinishReaderEnrolment to restore and close the reader.
EnrolStart StartReaderEnrolment(ReaderDevice& dev, const QString& ip, int port, quint32 user, int finger);

// The progress window's result: 1 captured, 2 cancelled, 5 failed.
struct EnrolFinish {
    QString templ;           // the template text when captured and read back
    bool exportFailed = false; // "Ошибка экспорта отпечатка из считывателя"
};
// Ends the enrolment (started: true when StartReaderEnrolment gave Started): back to
// identification, the template read on success, the temporary user deleted, the reader refreshed,
// enabled and disconnected.
EnrolFinish FinishReaderEnrolment(ReaderDevice& dev, quint32 user, int finger, bool started, int result);

} // namespace vessar::biometrics
