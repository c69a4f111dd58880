#pragma once
// The cases of the text tests are written in UTF-8 source text.
#include <QString>

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
