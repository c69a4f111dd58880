#include "platform/report/reportexport.h"

#include "platform/report/reportlog.h"
#include "platform/report/textblock.h"

#include <QFileInfo>
#include <QDir>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>

#include <map>
#include <set>

#ifdef VESSAR_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace vessar::report {

void RenderPageScaled(QPainter& painter, const PreparedReport& report, int index, double dotsPerMm) {
    painter.save();
    painter.scale(dotsPerMm, dotsPerMm);
    report.renderPage(painter, index);
    painter.restore();
}

QString ExportPdf(const PreparedReport& report, const QString& path, const QString& title) {
    if (report.pageCount() == 0) return QStringLiteral("Отчёт не содержит страниц");
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Вессар"));
    auto sizeOf = [&](int i) { return QPageSize(report.pages[i].size, QPageSize::Millimeter); };
    writer.setPageSize(sizeOf(0));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) return QStringLiteral("Не удалось создать файл ") + path;
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0) {
            writer.setPageSize(sizeOf(i));
            if (!writer.newPage()) return QStringLiteral("Не удалось записать файл ") + path;
        }
        RenderPageScaled(painter, report, i, dotsPerMm);
    }
    if (!painter.end()) return QStringLiteral("Не удалось записать файл ") + path;
    return {};
}

QImage RenderPageImage(const PreparedReport& report, int index, double dpi) {
    if (index < 0 || index >= report.pageCount()) return {};
    const double dotsPerMm = dpi / 25.4;
    const QSizeF mm = report.pages[index].size;
    QImage img(QSize(qRound(mm.width() * dotsPerMm), qRound(mm.height() * dotsPerMm)), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    img.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    img.fill(Qt::white);
    QPainter painter(&img);
    RenderPageScaled(painter, report, index, dotsPerMm);
    painter.end();
    return img;
}

QString ExportPng(const PreparedReport& report, const QString& path, double dpi) {
    if (report.pageCount() == 0) return QStringLiteral("Отчёт не содержит страниц");
    const QFileInfo fi(path);
    for (int i = 0; i < report.pageCount(); ++i) {
        const QString file = report.pageCount() == 1
                                 ? path
                                 : fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_%1.png").arg(i + 1));
        if (!RenderPageImage(report, i, dpi).save(file, "PNG")) return QStringLiteral("Не удалось записать файл ") + file;
    }
    return {};
}

QString ExportXlsx(const PreparedReport& report, const QString& path) {
#ifdef VESSAR_HAVE_XLSXWRITER
    // Edges are rounded to half a millimetre so that cells of one column share their left edge.
    auto key = [](double mm) { return qRound(mm * 2); };
    std::set<int> lefts;
    std::vector<std::set<int>> tops(report.pageCount());
    for (int i = 0; i < report.pageCount(); ++i)
        for (const auto& p : report.pages[i].objects)
            if (p.object->kind == ObjectKind::Memo && p.object->visible && !p.text.isEmpty()) {
                lefts.insert(key(p.object->rect.left()));
                tops[i].insert(key(p.object->rect.top()));
            }
    std::map<int, int> colOf;
    for (int l : lefts) colOf.emplace(l, static_cast<int>(colOf.size()));
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) return QStringLiteral("Не удалось создать файл ") + path;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);
    lxw_format* boldWrap = workbook_add_format(wb);
    format_set_bold(boldWrap);
    format_set_text_wrap(boldWrap);
    int rowBase = 0;
    std::map<int, double> widths;
    for (int i = 0; i < report.pageCount(); ++i) {
        std::map<int, int> rowOf;
        for (int t : tops[i]) rowOf.emplace(t, rowBase + static_cast<int>(rowOf.size()));
        for (const auto& p : report.pages[i].objects) {
            if (p.object->kind != ObjectKind::Memo || !p.object->visible || p.text.isEmpty()) continue;
            const auto& m = static_cast<const Memo&>(*p.object);
            QString text = m.markup ? ParseMarkup(p.text).plain : p.text;
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            const int row = rowOf[key(m.rect.top())];
            const int col = colOf[key(m.rect.left())];
            const bool multi = text.contains(QLatin1Char('\n'));
            lxw_format* f = m.font.bold() ? (multi ? boldWrap : bold) : (multi ? wrap : nullptr);
            worksheet_write_string(ws, row, col, text.toUtf8().constData(), f);
            widths[col] = std::max(widths[col], m.rect.width());
        }
        rowBase += static_cast<int>(rowOf.size()) + 1;
    }
    for (const auto& [col, mm] : widths) worksheet_set_column(ws, col, col, std::min(100.0, mm / 2.0), nullptr);
    if (workbook_close(wb) != LXW_NO_ERROR) return QStringLiteral("Не удалось записать файл ") + path;
    return {};
#else
    Q_UNUSED(report)
    return QStringLiteral("Экспорт в Excel недоступен: файл ") + path + QStringLiteral(" не создан");
#endif
}

} // namespace vessar::report
