#pragma once
// The colours of the XML viewer: tags, attribute names and values, comments.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace vessar::mainwindow {

class XmlStyler : public QSyntaxHighlighter {
public:
    explicit XmlStyler(QObject* parent);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_tag, m_attr, m_value, m_comment;
};

} // namespace vessar::mainwindow
