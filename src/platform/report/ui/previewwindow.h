#pragma once
// The stand-alone, non-modal preview of a report: zoom, pages, find, print through the print
// dialog, and export to PDF, Excel and PNG.
#include "platform/report/preparedreport.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace vessar::report {

class ReportPreview;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    void setReport(std::shared_ptr<const PreparedReport> report, const QString& title);
    ReportPreview* preview() const { return m_preview; }

    // Opens a new preview window (deleted when closed) for the report.
    static PreviewWindow* show(std::shared_ptr<const PreparedReport> report, const QString& title,
                               QWidget* parent = nullptr);

    // The actions of the tool bar, callable by tests without the dialogs' clicks.
    void onPrint();
    void onExportPdf();
    void onExportXlsx();
    void onExportPng();
    void onFind();

private:
    void updatePageLabel(int index);
    void exportTo(const QString& caption, const QString& filter,
                  const std::function<QString(const PreparedReport&, const QString&)>& write);

    ReportPreview* m_preview = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_pageCount = nullptr;
    QLineEdit* m_findText = nullptr;
    QString m_title;
};

} // namespace vessar::report
