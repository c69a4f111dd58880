#pragma once
// What the window sets share: the folder their pictures go to (vessar-screenshots --out) and the
// one way to save a picture there.
#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace shots {

inline QString folder() { return qEnvironmentVariable("VESSAR_SCREENSHOT_DIR"); }

// Shows the widget, runs the pending events and saves its picture in the folder under fileName.
// A picture that cannot be written fails the set.
inline void save(QWidget* w, const QString& fileName)
{
    w->show();
    QApplication::processEvents();
    const QString path = QDir(folder()).filePath(fileName);
    EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
}

} // namespace shots
