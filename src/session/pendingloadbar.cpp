/*
 * Keeps two visibility flags and emits changed with both values only when a call really alters
 * one, so listeners never get a repeated state.
 */
#include "session/pendingloadbar.h"

namespace vessar::session {

PendingLoadBar& PendingLoadBar::instance()
{
    static PendingLoadBar* bar = new PendingLoadBar; // lives as long as the process
    return *bar;
}

void PendingLoadBar::setBarVisible(bool on)
{
    if (m_bar == on)
        return;
    m_bar = on;
    emit changed(m_bar, m_button);
}

void PendingLoadBar::setButtonVisible(bool on)
{
    if (m_button == on)
        return;
    m_button = on;
    emit changed(m_bar, m_button);
}

void PendingLoadBar::reset()
{
    if (!m_bar && !m_button)
        return;
    // Both flags drop before the one emit, so no listener sees half a reset.
    m_bar = m_button = false;
    emit changed(m_bar, m_button);
}

} // namespace vessar::session
