/*
 * Turns a layout choice and a list of people into a prepared report and tells the operator what
 * went wrong. PreparePasses takes the report from code or from a template file, lets
 * SetUpPassBuild attach the data, and then prepares it. PhotoReader makes a function that fetches
 * a photo by person id and turns a failed read into empty bytes.
 */
#include "printing/passprinting.h"

#include "platform/dialogs/messages.h"
#include "platform/report/fr3reader.h"
#include "platform/report/reportengine.h"
#include "printing/log.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vessar::printing {

using namespace vessar::report;

std::shared_ptr<const PreparedReport> PreparePasses(const QString& templatesDir, const QStringList& layoutNames,
                                                    const PassBuild& build, QWidget* parent) {
    Report report;
    if (build.layout < FirstTemplate) {
        report = BuiltInPassReport();
    } else {
        // The layout number indexes the whole list, built-in names included. Past its end value()
        // gives an empty name, the path is then just the directory, and the isFile check rejects
        // it.
        const QString path = QDir(templatesDir).absoluteFilePath(layoutNames.value(build.layout));
        if (!QFileInfo(path).isFile()) {
            ui::error(QStringLiteral("Файл шаблона пропуска не найден: ") + path, parent);
            return nullptr;
        }
        const Fr3Result loaded = LoadFr3(path, report);
        if (!loaded.ok) {
            ui::error(QStringLiteral("Не удалось загрузить файл ") + path, parent);
            return nullptr;
        }
        // Told once per template and session: the preview rebuilds the pass at every keystroke.
        static QSet<QString> told;
        if (!loaded.unsupported.isEmpty() && !told.contains(path)) {
            told.insert(path);
            ui::warning(QStringLiteral("Шаблон ") + QFileInfo(path).fileName() +
                            QStringLiteral(" содержит элементы, которые не будут напечатаны: ") +
                            loaded.unsupported.join(QStringLiteral(", ")),
                        parent);
        }
    }
    const auto outcome = SetUpPassBuild(report, build);
    // The build callback runs in here and fills photoErrors, so the list may be read only after
    // this call.
    auto prepared = std::make_shared<PreparedReport>(PrepareReport(report));
    if (!outcome->photoErrors.isEmpty())
        ui::error(QStringLiteral("Не удалось прочитать фотографию: ") + outcome->photoErrors.join(QStringLiteral(", ")) +
                      QStringLiteral(". Пропуск напечатан без фотографии."),
                  parent);
    return prepared;
}

// The returned function keeps parent as a plain pointer, so a widget passed here must outlive it.
// Exceptions stop inside it, which lets the build go on with the next person.
std::function<QByteArray(qint64)> PhotoReader(QWidget* parent) {
    return [parent](qint64 id) {
        try {
            return ReadPersonPhoto(vessar::session::pFIBDatabase2(), id);
        } catch (const std::exception& e) {
            qCWarning(lcPrinting) << "photo of" << id << "not read:" << e.what();
            ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Не удалось прочитать фотографию")), parent);
            return QByteArray();
        }
    };
}

} // namespace vessar::printing
