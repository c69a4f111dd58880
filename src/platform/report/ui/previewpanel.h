#pragma once
// The preview of a report with its tool bar: zoom, pages, find, print through the print dialog,
// and export to PDF, Excel and PNG. The non-modal PreviewWindow and the modal PreviewDialog both
// show one. Printing and the exports run on a worker thread (ui::FileJob) with a progress panel
// and "Отмена", while the preview, the main window and the event link go on; one at a time.
#include "platform/report/preparedreport.h"
#include "platform/report/reportexport.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;

namespace vessar::ui {
class FileJob;
}

namespace vessar::report {

class ReportPreview;

// The caption of a preview's window: the title, or "Предварительный просмотр" without one.
QString PreviewCaption(const QString& title);
// The name of the report a preview's title gives: the text in its quotes when it has them
// ("Отчет \"события\"" gives "События"), else the title; names the sheet of an Excel export.
QString ReportNameOfTitle(const QString& title);
// The file name (without folder and extension) proposed for the report of that title: the
// title without the characters a file system refuses, its quotes made « »; "Отчет" without one.
QString ReportFileNameOfTitle(const QString& title);

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    // Shows the report; the title names the print job and the exported PDF.
    void setReport(std::shared_ptr<const PreparedReport> report, const QString& title);
    ReportPreview* preview() const { return m_preview; }
    const QString& title() const { return m_title; }

    // The actions of the tool bar, callable by tests without the dialogs' clicks.
    void onPrint();
    void onExportPdf();
    void onExportXlsx();
    void onExportPng();
    void onFind();
    // Prints on a printer set up already (onPrint's print dialog does it).
    void printTo(std::shared_ptr<QPrinter> printer);

    // An export or print is running (a second one is refused meanwhile).
    bool exporting() const;
    ui::FileJob* exportJob() const;
    // Whether the window may close: true when nothing runs, or the operator chose to stop what
    // runs (stopped then, its file not written); false keeps the window open.
    bool mayClose();

private:
    void updatePageLabel(int index);
    // Tells the operator and returns true while an export or print runs.
    bool refuseWhileExporting();
    void startJob(const QString& what, int pages, std::function<QString(const PreparedReport&, const PageStep&)> write);
    void exportTo(const QString& caption, const QString& filter, const QString& extension,
                  std::function<QString(const PreparedReport&, const QString&, const PageStep&)> write);

    ReportPreview* m_preview = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_pageCount = nullptr;
    QLineEdit* m_findText = nullptr;
    QString m_title;
};

} // namespace vessar::report
