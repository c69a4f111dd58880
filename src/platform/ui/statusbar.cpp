/*
 * Manages a row of labels as numbered panels and reports clicks on them. A panel's index is its
 * position in m_panels, which only grows, so an index stays valid once AddPanel() has returned it.
 * The methods taking an index look it up through Panel(), and an unknown index does nothing or
 * gives an empty result.
 */
#include "platform/ui/statusbar.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vessar::ui {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(false); }

int StatusBar::AddPanel(int width)
{
    const int index = int(m_panels.size());
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->installEventFilter(this);
    m_panels.push_back(label);
    addWidget(label, width > 0 ? 0 : 1);
    // Comes after the push_back, because SetPanelWidth() finds the label through m_panels.
    SetPanelWidth(index, width);
    return index;
}

void StatusBar::SetPanelWidth(int index, int width)
{
    QLabel* label = Panel(index);
    if (!label)
        return;
    if (width > 0) {
        label->setFixedWidth(width);
    } else {
        // Undoes setFixedWidth(), which pins both the minimum and the maximum width.
        label->setMinimumWidth(0);
        label->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void StatusBar::SetPanelText(int index, const QString& html)
{
    if (QLabel* label = Panel(index))
        label->setText(html); // also drops a picture
}

QString StatusBar::PanelText(int index) const
{
    const QLabel* label = Panel(index);
    return label ? label->text() : QString();
}

void StatusBar::SetPanelPixmap(int index, const QPixmap& pixmap)
{
    QLabel* label = Panel(index);
    if (!label)
        return;
    if (pixmap.isNull())
        label->clear();
    else
        label->setPixmap(pixmap);
}

bool StatusBar::HasPanelPixmap(int index) const
{
    const QLabel* label = Panel(index);
    return label && !label->pixmap().isNull();
}

QLabel* StatusBar::Panel(int index) const
{
    return index >= 0 && index < int(m_panels.size()) ? m_panels[size_t(index)] : nullptr;
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* label = qobject_cast<QLabel*>(watched);
        // The label that took the press also gets the release, even when the mouse has left it;
        // the rect test drops such a release, so dragging off a panel cancels the click.
        if (label && me->button() == Qt::LeftButton && label->rect().contains(me->position().toPoint())) {
            for (size_t i = 0; i < m_panels.size(); ++i)
                if (m_panels[i] == label) {
                    emit panelClicked(int(i));
                    return true;
                }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace vessar::ui
