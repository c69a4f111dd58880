/*
 * Wraps a PreviewPanel in a dialog that can be run modally with one static call. Both ways of
 * closing, done() and the close event, ask the panel's mayClose() first, so a running export or
 * print can keep the dialog open.
 */
#include "platform/report/ui/previewdialog.h"

#include "platform/report/ui/reportpreview.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::report {

PreviewDialog::PreviewDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new PreviewPanel(this);
    layout->addWidget(m_panel);
}

void PreviewDialog::setReport(std::shared_ptr<const PreparedReport> report, const QString& title) {
    setWindowTitle(PreviewCaption(title));
    m_panel->setReport(std::move(report), title);
}

int PreviewDialog::exec(std::shared_ptr<const PreparedReport> report, const QString& title, QWidget* parent) {
    PreviewDialog dialog(parent);
    dialog.setReport(std::move(report), title);
    // The fitted zoom needs the dialog's size, known once it shows; shown before exec() it would
    // not be modal.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.preview()->zoomToWidth(); });
    return dialog.exec();
}

void PreviewDialog::done(int result) {
    if (m_panel->mayClose()) QDialog::done(result);
}

void PreviewDialog::closeEvent(QCloseEvent* event) {
    if (!m_panel->mayClose()) {
        event->ignore();
        return;
    }
    // The base class goes on to reject() and so to done(), which asks mayClose() again; by then a
    // running job has been cancelled and deleted.
    QDialog::closeEvent(event);
}

} // namespace vessar::report
