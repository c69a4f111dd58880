#pragma once
// The modal preview of a report: the same tool bar as the preview window, shown with exec(); the
// caller goes on when the operator closes it.
#include "platform/report/ui/previewpanel.h"

#include <QDialog>

namespace vessar::report {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(QWidget* parent = nullptr);

    void setReport(std::shared_ptr<const PreparedReport> report, const QString& title);
    PreviewPanel* panel() const { return m_panel; }
    ReportPreview* preview() const { return m_panel->preview(); }

    // Shows the report modally and returns when the dialog is closed.
    static int exec(std::shared_ptr<const PreparedReport> report, const QString& title, QWidget* parent = nullptr);
    using QDialog::exec;

    // Closing during an export or print asks whether to stop it; "Нет" keeps the dialog open.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PreviewPanel* m_panel = nullptr;
};

} // namespace vessar::report
