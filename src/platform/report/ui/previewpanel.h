#pragma once
// The preview of a report with its tool bar: zoom, pages, find, print through the print dialog,
// and export to PDF, Excel and PNG. The non-modal PreviewWindow and the modal PreviewDialog both
// show one.
#include "platform/report/preparedreport.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QSpinBox;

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

private:
    void updatePageLabel(int index);
    void exportTo(const QString& caption, const QString& filter, const QString& extension,
                  const std::function<QString(const PreparedReport&, const QString&)>& write);

    ReportPreview* m_preview = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_pageCount = nullptr;
    QLineEdit* m_findText = nullptr;
    QString m_title;
};

} // namespace vessar::report
