#pragma once
// The content of " Биометрические считыватели " (AdvOfficePage52) of the controller properties:
// reader No. 1 and No. 2 of the passage point, captioned by its direction, saved at once.
#include <QStringList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace vessar::biometrics {

class ReaderBindingPage : public QWidget {
    Q_OBJECT
public:
    explicit ReaderBindingPage(QWidget* parent = nullptr);

    // showsmartecdvs: the lists, the captions by the passage point's direction and its binding.
    // Nothing while the module is off; an empty id shows "не назначен" with "Применить" disabled.
    void showsmartecdvs(const QString& controllerId);
    void onApply(); // AdvGlowButton186

    QGroupBox* firstBox = nullptr;   // GroupBox31
    QGroupBox* secondBox = nullptr;  // GroupBox32
    QComboBox* firstReader = nullptr;  // ComboBox78
    QComboBox* secondReader = nullptr; // ComboBox80
    QComboBox* readerIds = nullptr;    // ComboBox82 (hidden)
    QPushButton* applyButton = nullptr; // AdvGlowButton186

private:
    void fillLists();
    QString m_controller;
};

} // namespace vessar::biometrics
