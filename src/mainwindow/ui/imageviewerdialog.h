#pragma once
// "Просмотр   [ESC — закрыть]": a picture viewer with zoom by the mouse wheel and scroll (one
// instance for the program's life). Shown modally on a picture; Esc closes it.
#include <QDialog>
#include <QPixmap>

class QLabel;
class QStatusBar;

namespace vessar::mainwindow {

class ImageZoomView;

class ImageViewerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImageViewerDialog(QWidget* parent = nullptr);
    static ImageViewerDialog* instance(QWidget* owner = nullptr);

    // The caller's routine: nothing when the picture is empty; otherwise the picture is assigned and
    // the viewer shown modally. Returns whether it was shown.
    static bool ShowPicture(const QPixmap& picture, QWidget* owner = nullptr);

    ImageZoomView* imageView;
    QStatusBar* infoBar;
    QLabel* sizeLabel; // "<width> x <height>"
    QLabel* zoomLabel; // "<zoom> %"

    void onShow();

protected:
    void showEvent(QShowEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void updateZoomText(double percent);
};

} // namespace vessar::mainwindow
