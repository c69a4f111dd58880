/*
 * Gives a single tab bar its own style that changes one measure, the horizontal space of a tab,
 * and leaves the rest to the base style.
 */
#include "platform/ui/tighttabs.h"

#include <QApplication>
#include <QProxyStyle>
#include <QTabBar>

namespace vessar::ui {

namespace {

class TightTabStyle : public QProxyStyle {
public:
    // The base style is created anew by name, because a QProxyStyle given the application's style
    // object would take ownership of it.
    explicit TightTabStyle(int margin) : QProxyStyle(QApplication::style()->name()), m_margin(margin) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return m_margin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_margin;
};

} // namespace

void TightenTabs(QTabBar* bar, int margin)
{
    auto* style = new TightTabStyle(margin);
    // setStyle() does not take ownership, so the parent link is what deletes the style with the
    // bar.
    style->setParent(bar);
    bar->setStyle(style);
}

} // namespace vessar::ui
