#pragma once
// The progress wait panel (borderless, centred on its owner): a caption and a progress bar for
// long runs. It cannot be closed by the operator while a run holds it.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace vessar::mainwindow {

class ProgressWaitPanel : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWaitPanel(QWidget* owner = nullptr);

    // Shows the panel (not modal: the owner is disabled by the run) with the text and maximum.
    void start(const QString& text, int maximum);
    void setPosition(int position);
    // Hides it again.
    void finish();

    QLabel* textLabel;
    QProgressBar* progressBar;

protected:
    void reject() override;

private:
    bool m_running = false;
};

} // namespace vessar::mainwindow
