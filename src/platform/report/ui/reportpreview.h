#pragma once
// The embeddable preview of a laid-out report: pages one below the other, drawn on demand (only
// the pages in view are painted), with zoom, page moves and find.
#include "platform/report/preparedreport.h"
#include "platform/report/reportexport.h"

#include <QScrollArea>

#include <memory>
#include <utility>

class QPrinter;

namespace vessar::report {

class PreviewCanvas;

class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setReport(std::shared_ptr<const PreparedReport> report);
    void clear();
    std::shared_ptr<const PreparedReport> report() const { return m_report; }
    int pageCount() const { return m_report ? m_report->pageCount() : 0; }

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomToWidth();
    void zoomToPage();
    int currentPage() const; // 0-based, the page at the top of the view
    void goToPage(int index);
    // Finds the text from the page after the last hit on, wrapping round; false when absent.
    bool find(const QString& text);
    // The pages painted since the report was set (the preview paints only what is in view).
    int paintedPages() const;

    // Prints the printer's page range (every page when it has none) into a printer that is already
    // set up; `step` gets the pages printed so far and stops the print with false (a printer's job
    // is then withdrawn). A print to a file is written under a temporary name and takes the
    // file's name only once complete. It only reads the report and uses the printer alone, so it
    // may run on a worker thread (the printer set up by the print dialog first, on the window's).
    static bool printTo(const PreparedReport& report, QPrinter& printer, const PageStep& step = {});
    // The first and last page (0-based) printTo prints.
    static std::pair<int, int> printRange(const PreparedReport& report, const QPrinter& printer);

signals:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PreviewCanvas;
    void relayout();

    std::shared_ptr<const PreparedReport> m_report;
    PreviewCanvas* m_canvas = nullptr;
    double m_zoom = 1.0;
    bool m_fitWidth = false;
    bool m_fitPage = false;
    int m_findFrom = 0;
};

} // namespace vessar::report
