#pragma once
// The report page in a window of its own, opened on the demo installation, as the report sets
// picture it.
#include "reports/ui/reportpagepanel.h"

#include <QWidget>

namespace shots {

struct ReportPageWindow {
    QWidget window;
    vessar::reports::ReportPagePanel* page;

    ReportPageWindow() : page(new vessar::reports::ReportPagePanel(&window))
    {
        window.setWindowTitle(QStringLiteral("Отчеты"));
        window.resize(1280, 800);
        page->setGeometry(window.rect());
        window.show();
        page->OpenSection();
    }
};

} // namespace shots
