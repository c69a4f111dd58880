/*
 * Puts a tool bar above a ReportPreview and runs printing and exporting as background jobs. Every
 * job goes through startJob(), which gives the worker its own reference to the report and shows
 * its error at the end. The panel keeps no job pointer but asks FileJob for the one running on its
 * behalf; that answer blocks a second job and lets mayClose() hold a window open. The title given
 * to setReport() supplies the proposed file names.
 */
#include "platform/report/ui/previewpanel.h"

#include "platform/dialogs/messages.h"
#include "platform/report/reportexport.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/text/texts.h"
#include "platform/ui/filejob.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace vessar::report {

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportPreviewPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    m_preview = new ReportPreview(this);
    m_preview->setObjectName(QStringLiteral("frxPreview"));
    layout->addWidget(m_preview, 1);

    bar->addAction(QStringLiteral("Печать"), this, &PreviewPanel::onPrint);
    bar->addAction(QStringLiteral("PDF"), this, &PreviewPanel::onExportPdf);
    bar->addAction(QStringLiteral("Excel"), this, &PreviewPanel::onExportXlsx);
    bar->addAction(QStringLiteral("PNG"), this, &PreviewPanel::onExportPng);
    bar->addSeparator();
    bar->addAction(QStringLiteral("−"), this, [this] { m_preview->setZoom(m_preview->zoom() / 1.25); });
    bar->addAction(QStringLiteral("+"), this, [this] { m_preview->setZoom(m_preview->zoom() * 1.25); });
    bar->addAction(QStringLiteral("100%"), this, [this] { m_preview->setZoom(1.0); });
    bar->addAction(QStringLiteral("По ширине"), this, [this] { m_preview->zoomToWidth(); });
    bar->addAction(QStringLiteral("Страница целиком"), this, [this] { m_preview->zoomToPage(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("◀"), this, [this] { m_preview->goToPage(m_preview->currentPage() - 1); });
    m_page = new QSpinBox(bar);
    m_page->setMinimum(1);
    bar->addWidget(m_page);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    bar->addAction(QStringLiteral("▶"), this, [this] { m_preview->goToPage(m_preview->currentPage() + 1); });
    bar->addSeparator();
    m_findText = new QLineEdit(bar);
    m_findText->setPlaceholderText(QStringLiteral("Найти"));
    m_findText->setMaximumWidth(200);
    bar->addWidget(m_findText);
    bar->addAction(QStringLiteral("Найти"), this, &PreviewPanel::onFind);
    connect(m_findText, &QLineEdit::returnPressed, this, &PreviewPanel::onFind);
    // The box counts pages from 1 and the preview from 0, so typing 5 goes to index 4.
    // editingFinished comes on Enter or loss of focus, so the preview does not jump at each digit.
    connect(m_page, &QSpinBox::editingFinished, this, [this] { m_preview->goToPage(m_page->value() - 1); });
    connect(m_preview, &ReportPreview::pageChanged, this, &PreviewPanel::updatePageLabel);
}

QString PreviewCaption(const QString& title) { return title.isEmpty() ? QStringLiteral("Предварительный просмотр") : title; }

// Takes the text between the first and the last quotation mark, so inner quotes stay in the name.
// With no quotes, a single one or an empty pair, the whole title is used.
QString ReportNameOfTitle(const QString& title) {
    const qsizetype open = title.indexOf(QLatin1Char('"'));
    const qsizetype close = title.lastIndexOf(QLatin1Char('"'));
    const QString name = (open >= 0 && close > open + 1 ? title.mid(open + 1, close - open - 1) : title).trimmed();
    return text::CapitalizeFirst(name);
}

QString ReportFileNameOfTitle(const QString& title) {
    QString quoted = title;
    bool opening = true;
    for (QChar& c : quoted)
        if (c == QLatin1Char('"')) {
            // Straight quotes, which Windows does not allow in file names, become opening and
            // closing guillemets in turn: Report "A" turns into Report «A».
            c = opening ? QChar(0x00AB) : QChar(0x00BB);
            opening = !opening;
        }
    return text::FileNameFromTitle(quoted, QStringLiteral("Отчет"));
}

void PreviewPanel::setReport(std::shared_ptr<const PreparedReport> report, const QString& title) {
    m_title = title;
    m_preview->setReport(std::move(report));
    // The preview must have the new report before its pages are counted, and the maximum must be
    // set before the page number, which a spin box cuts to its range. An empty report still gets a
    // maximum of 1.
    m_page->setMaximum(std::max(1, m_preview->pageCount()));
    updatePageLabel(0);
}

void PreviewPanel::updatePageLabel(int index) {
    const QSignalBlocker block(m_page);
    m_page->setValue(index + 1);
    m_pageCount->setText(QStringLiteral(" из %1 ").arg(m_preview->pageCount()));
}

// Returns true after telling the operator that a job is still running; the caller must then give
// up its own action.
bool PreviewPanel::refuseWhileExporting() {
    if (!exporting()) return false;
    ui::info(QStringLiteral("Экспорт или печать отчёта ещё не закончены. Дождитесь их окончания или нажмите \"Отмена\"."), this);
    return true;
}

bool PreviewPanel::exporting() const { return ui::FileJob::runningOf(this) != nullptr; }

ui::FileJob* PreviewPanel::exportJob() const { return ui::FileJob::runningOf(this); }

// Returns true when the window may go: no job is running, or the operator agreed to stop it. The
// job's end callback uses this panel, so the job is cancelled and deleted before the window
// closes.
bool PreviewPanel::mayClose() {
    ui::FileJob* job = exportJob();
    if (!job) return true;
    if (!ui::ask(QStringLiteral("Экспорт или печать отчёта ещё не закончены. Прервать их и закрыть окно?"), this,
                 QStringLiteral("Подтверждение")))
        return false;
    job->cancelAndWait();
    delete job;
    return true;
}

// Here write returns an error text, empty on success. The worker lambda is mutable so that the
// report pointer can be moved out of it; from a const capture the move would only copy, and the
// lambda would go on holding the report.
void PreviewPanel::startJob(const QString& what, int pages,
                            std::function<QString(const PreparedReport&, const PageStep&)> write) {
    const auto report = m_preview->report();
    // The worker holds the report: it stays whole while the preview shows it, and after the
    // preview let it go.
    ui::FileJob::start(
        this, what, QStringLiteral("Страница"), pages,
        [report, write = std::move(write)](ui::JobControl& control) mutable {
            // Let go here: the last reference to a long report, once the preview has gone, takes a
            // while to free.
            const auto read = std::move(report);
            // Passes the page progress to the job and hands the job's answer back to the writer.
            return write(*read, [&control](int done) { return control.step(done); });
        },
        [this](const QString& error, bool stopped) {
            // A job the operator stopped ends without a message, even if the writer reported an
            // error.
            if (!stopped && !error.isEmpty()) ui::error(error, this);
        });
}

void PreviewPanel::onPrint() {
    const auto report = m_preview->report();
    // The running-job test comes last, so its message appears only when there is something to
    // print.
    if (!report || report->pageCount() == 0 || refuseWhileExporting()) return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The print dialog proposes the job's name as the file name of a print to a file.
    printer->setDocName(ReportFileNameOfTitle(m_title));
    QPrintDialog dialog(printer.get(), this);
    dialog.setMinMax(1, report->pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    printTo(printer);
}

void PreviewPanel::printTo(std::shared_ptr<QPrinter> printer) {
    const auto report = m_preview->report();
    // Tested again because the print dialog ran its own event loop in between, and because
    // printTo() can be called without it.
    if (!report || report->pageCount() == 0 || refuseWhileExporting()) return;
    // The printer, set up here, is used by the worker alone from now on.
    const auto [from, to] = ReportPreview::printRange(*report, *printer);
    // The range includes both ends: pages 3 to 5 make 3 steps. The captured shared pointer keeps
    // the printer alive after this method returns.
    startJob(QStringLiteral("Печать"), to - from + 1, [printer](const PreparedReport& r, const PageStep& step) {
        return ReportPreview::printTo(r, *printer, step) ? QString() : QStringLiteral("Не удалось напечатать отчёт");
    });
}

void PreviewPanel::exportTo(const QString& caption, const QString& filter, const QString& extension,
                             std::function<QString(const PreparedReport&, const QString&, const PageStep&)> write) {
    const auto report = m_preview->report();
    if (!report || refuseWhileExporting()) return;
    const QString proposed = QDir::home().filePath(ReportFileNameOfTitle(m_title) + extension);
    // The dialog returns an empty path when cancelled, and then no job starts.
    const QString path = ui::saveFileName(caption, proposed, filter, this);
    if (path.isEmpty()) return;
    startJob(caption, report->pageCount(), [path, write = std::move(write)](const PreparedReport& r, const PageStep& step) {
        return write(r, path, step);
    });
}

void PreviewPanel::onExportPdf() {
    exportTo(QStringLiteral("Экспорт в PDF"), QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"),
             [title = m_title](const PreparedReport& r, const QString& path, const PageStep& step) {
                 return ExportPdf(r, path, title, step);
             });
}

void PreviewPanel::onExportXlsx() {
    exportTo(QStringLiteral("Экспорт в Excel"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral(".xlsx"),
             [name = ReportNameOfTitle(m_title)](const PreparedReport& r, const QString& path, const PageStep& step) {
                 return ExportXlsx(r, path, name, xlsx::kRowsPerSheet, step);
             });
}

void PreviewPanel::onExportPng() {
    exportTo(QStringLiteral("Экспорт в PNG"), QStringLiteral("PNG (*.png)"), QStringLiteral(".png"),
             [](const PreparedReport& r, const QString& path, const PageStep& step) { return ExportPng(r, path, 150, step); });
}

// Serves both the button and Enter in the text field; an empty field does nothing.
void PreviewPanel::onFind() {
    const QString text = m_findText->text();
    if (text.isEmpty()) return;
    if (!m_preview->find(text)) ui::info(QStringLiteral("Текст \"%1\" не найден").arg(text), this);
}

} // namespace vessar::report
