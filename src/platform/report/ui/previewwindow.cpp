/*
 * Puts one PreviewPanel, stretched edge to edge, in a top-level window that hands the report on to
 * it and lets it veto closing while a print or export runs.
 */
#include "platform/report/ui/previewwindow.h"

#include "platform/report/ui/reportpreview.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vessar::report {

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    resize(1000, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new PreviewPanel(this);
    layout->addWidget(m_panel);
}

void PreviewWindow::setReport(std::shared_ptr<const PreparedReport> report, const QString& title) {
    setWindowTitle(PreviewCaption(title));
    m_panel->setReport(std::move(report), title);
}

PreviewWindow* PreviewWindow::show(std::shared_ptr<const PreparedReport> report, const QString& title, QWidget* parent) {
    auto* w = new PreviewWindow(parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setReport(std::move(report), title);
    w->QWidget::show();
    // The fit follows show(), once the layout has given the viewport its real width; the fitted
    // mode then stays on and follows later resizes.
    w->preview()->zoomToWidth();
    return w;
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    if (!m_panel->mayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace vessar::report
