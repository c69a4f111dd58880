/*
 * Colours XML one line at a time with four regular expression passes. No state is carried between
 * lines, and a later setFormat() replaces an earlier one, so the order of the passes decides which
 * colour wins.
 */
#include "mainwindow/ui/xmlstyler.h"

#include <QRegularExpression>

namespace vessar::mainwindow {

XmlStyler::XmlStyler(QObject* parent) : QSyntaxHighlighter(parent)
{
    m_tag.setForeground(QColor(0x00, 0x00, 0x80));
    m_tag.setFontWeight(QFont::Bold);
    m_attr.setForeground(QColor(0x80, 0x00, 0x00));
    m_value.setForeground(QColor(0x00, 0x80, 0x00));
    m_comment.setForeground(Qt::gray);
}

void XmlStyler::highlightBlock(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z_?][^\\s>/]*|/?>|\\?>"));
    static const QRegularExpression attr(QStringLiteral("\\s([A-Za-z_:][-\\w:.]*)\\s*="));
    static const QRegularExpression value(QStringLiteral("\"[^\"]*\"|'[^']*'"));
    static const QRegularExpression comment(QStringLiteral("<!--.*-->"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_tag);
    }
    // Group 1 leaves out the leading space and the equals sign: in <item id="7"> just the two
    // characters at offset 6 are coloured.
    for (auto it = attr.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart(1)), int(m.capturedLength(1)), m_attr);
    }
    // Runs after tags and attributes so that quoted text gets one colour, even the ">" in "x>y"
    // that the tag pass has already matched.
    for (auto it = value.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_value);
    }
    // Last, so that markup inside a comment turns grey as well.
    for (auto it = comment.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_comment);
    }
}

} // namespace vessar::mainwindow
