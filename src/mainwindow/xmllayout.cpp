/*
 * Splits a text at tag boundaries and indents the lines by nesting depth, judging each line by how
 * it starts and which tag endings it contains.
 */
#include "mainwindow/xmllayout.h"

namespace vessar::mainwindow {

QStringList LayoutXmlLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("><"), QStringLiteral(">\r\n<"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList out;
    int depth = 0;
    for (const QString& line : t.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("</"))) {
            // For "<a><b/></a>" the depths are 0, 1 and 0; the floor of 0 keeps a surplus closing
            // tag from giving a negative tab count.
            depth = qMax(0, depth - 1);
            out << QString(depth, QLatin1Char('\t')) + line;
        } else if (!line.contains(QStringLiteral("/>")) && !line.contains(QStringLiteral("</"))) {
            out << QString(depth, QLatin1Char('\t')) + line;
            ++depth;
        } else {
            out << QString(depth, QLatin1Char('\t')) + line;
        }
    }
    return out;
}

} // namespace vessar::mainwindow
