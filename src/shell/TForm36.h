#pragma once
// The start-up progress window: a borderless bar that counts the windows being built.
#include <QWidget>

class QProgressBar;

class TForm36 : public QWidget {
    Q_OBJECT
public:
    explicit TForm36(QWidget* parent = nullptr);

    QProgressBar* ProgressBar = nullptr; // 0 .. 5
};
