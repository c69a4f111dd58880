#pragma once
// The photo beside the monitoring panel's event grid.
#include <QImage>
#include <QString>
#include <QWidget>

namespace vessar::monitoring {

// The picture view ImageEnView1: fits the whole picture into its area and remembers whose photo
// it shows (a person id, "0" for the default picture, or nothing).
class PhotoView : public QWidget {
    Q_OBJECT
public:
    explicit PhotoView(QWidget* parent = nullptr);
    void setPicture(const QImage& image, const QString& shownId);
    void clearPicture();
    const QImage& picture() const { return m_image; }
    const QString& shownId() const { return m_shownId; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage m_image;
    QString m_shownId;
};

} // namespace vessar::monitoring
