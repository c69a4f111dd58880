#pragma once
// The members of one JSON frame of the event link. The server may write a number as a bare JSON
// number; a double cannot hold every 64-bit key or id, so numbers are kept by their exact digits
// as they stood in the frame.
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vessar::session {

class FrameMembers {
public:
    // Nothing when the text is not one JSON object.
    static std::optional<FrameMembers> parse(const QString& text);

    QJsonValue value(const char* name) const { return m_object.value(QLatin1String(name)); }
    // A numeric member as decimal text, worked out from its digits as sent: "12", "12.0" and
    // "1.2e1" give "12". Throws text::ConversionError for a number that is not whole (it cannot be
    // taken as a key, id or count); the range is the caller's to check.
    QString numberText(const char* name) const;

private:
    QJsonObject m_object;
    QHash<QString, QString> m_numbers; // top-level numeric members: name -> the number's text
};

} // namespace vessar::session
