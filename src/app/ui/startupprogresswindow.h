#pragma once
// The start-up progress window: a borderless bar that counts the windows being built.
#include <QWidget>

class QProgressBar;

namespace vessar::app {

class StartupProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartupProgressWindow(QWidget* parent = nullptr);

    QProgressBar* progressBar = nullptr; // 0 .. 5
};

} // namespace vessar::app
