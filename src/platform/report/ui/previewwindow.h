#pragma once
// The stand-alone, non-modal preview of a report (a PreviewPanel in a window of its own).
#include "platform/report/ui/previewpanel.h"

namespace vessar::report {

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    void setReport(std::shared_ptr<const PreparedReport> report, const QString& title);
    PreviewPanel* panel() const { return m_panel; }
    ReportPreview* preview() const { return m_panel->preview(); }

    // Opens a new preview window (deleted when closed) for the report.
    static PreviewWindow* show(std::shared_ptr<const PreparedReport> report, const QString& title,
                               QWidget* parent = nullptr);

    // The actions of the tool bar, callable by tests without the dialogs' clicks.
    void onPrint() { m_panel->onPrint(); }
    void onExportPdf() { m_panel->onExportPdf(); }
    void onExportXlsx() { m_panel->onExportXlsx(); }
    void onExportPng() { m_panel->onExportPng(); }
    void onFind() { m_panel->onFind(); }

protected:
    // Closing during an export or print asks whether to stop it; "Нет" keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    PreviewPanel* m_panel = nullptr;
};

} // namespace vessar::report
