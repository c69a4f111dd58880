#pragma once
// The failure of a text conversion: a text that is not the number, date or address a routine
// expects. The reading routines never show a message; their callers decide.
#include <QString>

#include <stdexcept>

namespace vessar::text {

class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

} // namespace vessar::text
