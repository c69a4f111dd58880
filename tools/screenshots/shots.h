#pragma once
// What the window sets share: the folder their pictures go to (vessar-screenshots --out) and the
// one way to save a picture there; for the sets that run the whole program, a picture saved into a
// folder they are given and a failure said on the error output.
#include <QApplication>
#include <QDir>
#include <QString>
#include <QTextStream>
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

// Saves the window as it stands under dir/name and names the file (and its size) on the output;
// a picture that cannot be written is said on the error output.
inline void saveTo(QWidget* w, const QDir& dir, const QString& name)
{
    QApplication::processEvents();
    const QString path = dir.filePath(name);
    if (!w->grab().save(path))
        QTextStream(stderr) << "cannot write " << path << '\n';
    else
        QTextStream(stdout) << path << ' ' << w->width() << 'x' << w->height() << '\n';
}

// Says what went wrong on the error output; false, for a set's early return.
inline bool fail(const QString& what)
{
    QTextStream(stderr) << what << '\n';
    return false;
}

} // namespace shots
