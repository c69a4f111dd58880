/*
 * Turns a caught exception into the Russian text shown to an operator. OperatorErrorText tidies
 * the caller's phrase and sends database errors on to OperatorDbErrorText, which picks a cause
 * from the error's state and status codes and appends the server's message. Other exceptions keep
 * their own text.
 */
#include "platform/db/operatorerror.h"

namespace vessar::db {

namespace {

// Firebird status codes (iberror.h) of the errors an operator meets.
constexpr long kLockConflict = 335544345;    // lock_conflict
constexpr long kDeadlock = 335544336;        // deadlock
constexpr long kUpdateConflict = 335544878;  // update_conflict (concurrent transaction)
constexpr long kUniqueKey = 335544665;       // unique_key_violation
constexpr long kNoDuplicates = 335544349;    // no_dup
constexpr long kForeignKey = 335544466;      // foreign_key
constexpr long kStringTruncation = 335544914; // string_truncation
constexpr long kTransliteration = 335544565; // transliterate
constexpr long kNotNull = 335544347;         // not_valid (NOT NULL / CHECK)

// Lets a phrase that starts with a capital continue a sentence after a colon.
QString lowerFirst(const QString& s)
{
    return s.isEmpty() ? s : s.left(1).toLower() + s.mid(1);
}

} // namespace

QString OperatorDbErrorText(const DbError& error, const QString& whatFailed)
{
    QString sentence;
    // A broken link is tested before the codes, so it wins whatever codes the error also carries.
    if (error.lostLink() || error.notConnected()) {
        sentence = QStringLiteral("Связь с базой данных потеряна");
        if (!whatFailed.isEmpty())
            sentence += QStringLiteral(": ") + lowerFirst(whatFailed);
    } else {
        QString cause;
        // The first match decides: an error with both a lock conflict and a foreign key code reads
        // as a conflict.
        if (error.hasCode(kLockConflict) || error.hasCode(kDeadlock) || error.hasCode(kUpdateConflict))
            cause = QStringLiteral("запись изменяется на другом рабочем месте, повторите, пожалуйста, позже");
        else if (error.hasCode(kUniqueKey) || error.hasCode(kNoDuplicates))
            cause = QStringLiteral("такая запись в базе данных уже есть");
        else if (error.hasCode(kForeignKey))
            cause = QStringLiteral("запись связана с другими данными базы");
        else if (error.hasCode(kTransliteration))
            cause = QStringLiteral("текст содержит знаки, которые база данных не может сохранить");
        else if (error.hasCode(kStringTruncation))
            cause = QStringLiteral("текст длиннее, чем может хранить поле базы данных");
        else if (error.hasCode(kNotNull))
            cause = QStringLiteral("не заполнено обязательное поле или значение недопустимо");
        else
            cause = QStringLiteral("ошибка базы данных");
        sentence = whatFailed.isEmpty() ? cause.left(1).toUpper() + cause.mid(1) : whatFailed + QStringLiteral(": ") + cause;
    }
    const QString server = error.message().trimmed();
    return server.isEmpty() ? sentence + QLatin1Char('.')
                            : sentence + QStringLiteral(".\nСообщение сервера: ") + server;
}

QString OperatorErrorText(const std::exception& error, const QString& whatFailed)
{
    // Trimming comes first so that a full stop followed by spaces is still found; only one stop is
    // removed.
    QString what = whatFailed.trimmed();
    if (what.endsWith(QLatin1Char('.')))
        what.chop(1);
    // The cast sees the object's dynamic type, so the exception must arrive by reference as
    // caught; a copy made as std::exception would lose the DbError part.
    if (const auto* dbError = dynamic_cast<const DbError*>(&error))
        return OperatorDbErrorText(*dbError, what);
    const QString own = QString::fromUtf8(error.what());
    return what.isEmpty() ? own : what + QStringLiteral(".\n") + own;
}

} // namespace vessar::db
