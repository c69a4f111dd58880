#include "platform/report/ui/previewpanel.h"

#include "platform/dialogs/messages.h"
#include "platform/report/reportexport.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/text/texts.h"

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
    connect(m_page, &QSpinBox::editingFinished, this, [this] { m_preview->goToPage(m_page->value() - 1); });
    connect(m_preview, &ReportPreview::pageChanged, this, &PreviewPanel::updatePageLabel);
}

QString PreviewCaption(const QString& title) { return title.isEmpty() ? QStringLiteral("Предварительный просмотр") : title; }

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
            c = opening ? QChar(0x00AB) : QChar(0x00BB);
            opening = !opening;
        }
    return text::FileNameFromTitle(quoted, QStringLiteral("Отчет"));
}

void PreviewPanel::setReport(std::shared_ptr<const PreparedReport> report, const QString& title) {
    m_title = title;
    m_preview->setReport(std::move(report));
    m_page->setMaximum(std::max(1, m_preview->pageCount()));
    updatePageLabel(0);
}

void PreviewPanel::updatePageLabel(int index) {
    const QSignalBlocker block(m_page);
    m_page->setValue(index + 1);
    m_pageCount->setText(QStringLiteral(" из %1 ").arg(m_preview->pageCount()));
}

void PreviewPanel::onPrint() {
    const auto report = m_preview->report();
    if (!report || report->pageCount() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog proposes the job's name as the file name of a print to a file.
    printer.setDocName(ReportFileNameOfTitle(m_title));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, report->pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    if (!ReportPreview::printTo(*report, printer)) ui::error(QStringLiteral("Не удалось напечатать отчёт"), this);
}

void PreviewPanel::exportTo(const QString& caption, const QString& filter, const QString& extension,
                             const std::function<QString(const PreparedReport&, const QString&)>& write) {
    const auto report = m_preview->report();
    if (!report) return;
    const QString proposed = QDir::home().filePath(ReportFileNameOfTitle(m_title) + extension);
    const QString path = ui::saveFileName(caption, proposed, filter, this);
    if (path.isEmpty()) return;
    const QString err = write(*report, path);
    if (!err.isEmpty()) ui::error(err, this);
}

void PreviewPanel::onExportPdf() {
    exportTo(QStringLiteral("Экспорт в PDF"), QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"),
             [this](const PreparedReport& r, const QString& path) { return ExportPdf(r, path, m_title); });
}

void PreviewPanel::onExportXlsx() {
    exportTo(QStringLiteral("Экспорт в Excel"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral(".xlsx"),
             [this](const PreparedReport& r, const QString& path) { return ExportXlsx(r, path, ReportNameOfTitle(m_title)); });
}

void PreviewPanel::onExportPng() {
    exportTo(QStringLiteral("Экспорт в PNG"), QStringLiteral("PNG (*.png)"), QStringLiteral(".png"),
             [](const PreparedReport& r, const QString& path) { return ExportPng(r, path); });
}

void PreviewPanel::onFind() {
    const QString text = m_findText->text();
    if (text.isEmpty()) return;
    if (!m_preview->find(text)) ui::info(QStringLiteral("Текст \"%1\" не найден").arg(text), this);
}

} // namespace vessar::report
