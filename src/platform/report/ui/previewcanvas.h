#pragma once
// The surface inside ReportPreview that paints the pages in view.
#include <QWidget>

#include <vector>

namespace vessar::report {

class ReportPreview;

class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(ReportPreview* preview);
    // Page rectangles in canvas pixels.
    std::vector<QRect> pageRects;
    int highlighted = -1;
    int painted = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReportPreview* m_preview;
};

} // namespace vessar::report
