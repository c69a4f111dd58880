#pragma once
// The person card's page " Печать пропуска ": the pass settings, a live preview of the selected
// person's pass rebuilt when the input has been still for a moment, and "Печать".
#include "printing/departmentcolors.h"
#include "printing/passperson.h"
#include "printing/ui/badgeform.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vessar::report {
class ReportPreview;
class PreviewWindow;
class PreparedReport;
}

namespace vessar::printing {

class ColorSelector;

class PassPrintPage : public QWidget {
    Q_OBJECT
public:
    explicit PassPrintPage(QWidget* parent = nullptr);

    // The page is shown for a person: on the first showing for this person the settings, the
    // layout list and the department colour are read and the preview follows in 50 ms.
    void loadForPerson(const PassPerson& person, const DepartmentColors& colors);
    // Another person selected while the page shows: the colour follows the department and the
    // preview is rebuilt at once.
    void selectPerson(const PassPerson& person, const DepartmentColors& colors);
    // A new selection: the page loads afresh when shown next.
    void resetShown();

    // setpropuskpreview: the pass of the person into the embedded preview.
    void setpropuskpreview();
    // "Печать": stores [badge] and opens the pass in the preview window.
    vessar::report::PreviewWindow* onPrint();

    // previewtimer's time-out: back to the quiet interval, then the preview.
    void onPreviewTimer();
    QTimer* previewTimer() const { return m_previewTimer; }
    vessar::report::ReportPreview* preview() const { return m_preview; }
    QString templatesDir;  // "templates" beside the program unless a test says otherwise

private:
    void restartPreview(int intervalMs);
    void applyDepartmentColor(const PassPerson& person, const DepartmentColors& colors);
    std::shared_ptr<const vessar::report::PreparedReport> build();

    BadgeForm m_form;
    QPushButton* m_print;
    vessar::report::ReportPreview* m_preview;
    QTimer* m_previewTimer;
    QCheckBox* m_shown;
    PassPerson m_person;
};

} // namespace vessar::printing
