#pragma once
// The XML layout of the text viewer.
#include <QString>
#include <QStringList>

namespace vessar::mainwindow {

// Every "><" becomes a line break between the tags, then each line is indented with tabs by a
// depth counter (a closing tag line one less, an opening tag line without a closing part one more).
QStringList LayoutXmlLines(const QString& text);

} // namespace vessar::mainwindow
