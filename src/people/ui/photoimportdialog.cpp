/*
 * Imports a folder of pictures as users' photos, documents or Dahua terminal photos, matching file
 * names to users by a chosen rule. Changes to the folder field refill the file list through
 * listFiles(). onRun() lists the folder once more, copies the settings into a PhotoImportRequest
 * and hands RunPhotoImport to RunPeopleWork, which supplies the database sessions and the progress
 * counter. The outcome is then reported, and the dialog closes as accepted or rejected by the
 * number of pictures stored.
 */
#include "people/ui/photoimportdialog.h"

#include "mainwindow/ui/imageviewerdialog.h"
#include "mainwindow/ui/imagezoomview.h"
#include "people/ui/peoplework.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vessar::people {

PhotoImportDialog::PhotoImportDialog(bool dahuaModule, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm85"));
    setWindowTitle(QStringLiteral("Импорт фотографий"));
    resize(760, 480);
    auto* outer = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    outer->addLayout(h, 1);

    settingsPanel = new QWidget(this);
    auto* v = new QVBoxLayout(settingsPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(QStringLiteral("Путь к папке с фотографиями:"), settingsPanel));
    auto* folderRow = new QHBoxLayout;
    folder = new QLineEdit(settingsPanel);
    folder->setObjectName(QStringLiteral("AdvDirectoryEdit1"));
    folderButton = new QPushButton(QStringLiteral("..."), settingsPanel);
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(folderButton);
    v->addLayout(folderRow);
    v->addWidget(new QLabel(QStringLiteral("Импортировать как"), settingsPanel));
    targetChoice = new QComboBox(settingsPanel);
    targetChoice->setObjectName(QStringLiteral("ComboBox1"));
    targetChoice->addItem(QStringLiteral("основную фотографию пользователя"), int(PhotoImportTarget::Photo));
    targetChoice->addItem(QStringLiteral("документ пользователя"), int(PhotoImportTarget::Document));
    // The Dahua choice exists only with its module. Each item carries its enum value as data,
    // which target() reads, so an item left out or moved doesn't shift the others.
    if (dahuaModule)
        targetChoice->addItem(QStringLiteral("фотографию пользователя для терминалов Dahua"), int(PhotoImportTarget::DahuaFace));
    targetChoice->setCurrentIndex(0);
    v->addWidget(targetChoice);

    auto* match = new QGroupBox(QStringLiteral(" Сопоставление имени файлов и пользователей "), settingsPanel);
    auto* g = new QGridLayout(match);
    g->addWidget(new QLabel(QStringLiteral("Имя файла это:"), match), 0, 0, 1, 2);
    const char* captions[] = {"Идентификатор пользователя", "Фамилия пользователя ", "Фамилия Имя пользователя",
                              "Табельный № пользователя"};
    const char* examples[] = {"1546425876321.jpg", "Иванов.jpg", "Иванов Иван.jpg", "000123.jpg"};
    m_rules = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        rules[i] = new QRadioButton(QString::fromUtf8(captions[i]), match);
        rules[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The button id is the number rule() casts to PhotoMatchRule, so the captions must stay in
        // the order of that enum's values. The object names count from 1: RadioButton3, surname
        // and first name, has id 2.
        m_rules->addButton(rules[i], i);
        auto* example = new QLabel(QString::fromUtf8(examples[i]), match);
        example->setStyleSheet(QStringLiteral("color: grey"));
        g->addWidget(rules[i], i + 1, 0);
        g->addWidget(example, i + 1, 1);
    }
    rules[0]->setChecked(true);
    v->addWidget(match);
    replace = new QCheckBox(QStringLiteral("Заменять существующие фотографии"), settingsPanel);
    replace->setObjectName(QStringLiteral("CheckBox1"));
    replace->setChecked(true);
    v->addWidget(replace);
    note = new QFrame(settingsPanel);
    note->setObjectName(QStringLiteral("Panel3"));
    auto* n = new QVBoxLayout(note);
    n->addWidget(new QLabel(QStringLiteral("Примечание:"), note));
    auto* noteText = new QLabel(QStringLiteral("Если соотношение сторон фотографии (Ширина : Высота) не соответствует пропорции 3 : 4, данная\n"
                                               "фотография будет соответствующим образом обрезана."),
                                note);
    noteText->setWordWrap(true);
    n->addWidget(noteText);
    v->addWidget(note);
    v->addStretch(1);
    h->addWidget(settingsPanel, 1);

    listPanel = new QWidget(this);
    auto* l = new QVBoxLayout(listPanel);
    l->setContentsMargins(0, 0, 0, 0);
    fileCount = new QLabel(QStringLiteral("Файлов найдено: 0"), listPanel);
    files = new QListWidget(listPanel);
    files->setObjectName(QStringLiteral("FileListBox1"));
    files->setToolTip(QStringLiteral("двойной клик на файл для просмотра"));
    l->addWidget(fileCount);
    l->addWidget(files, 1);
    h->addWidget(listPanel, 1);

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    outer->addWidget(progress);
    auto* buttons = new QHBoxLayout;
    runButton = new QPushButton(QStringLiteral("Выполнить"), this);
    runButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    buttons->addStretch(1);
    buttons->addWidget(runButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    connect(folderButton, &QPushButton::clicked, this, [this] {
        const QString dir = vessar::ui::folderName(QStringLiteral("Укажите папку с фотографиями"), folder->text(), this);
        // An empty answer keeps the folder already entered; a new one reaches listFiles() through
        // textChanged.
        if (!dir.isEmpty())
            folder->setText(dir);
    });
    connect(folder, &QLineEdit::textChanged, this, [this] {
        // The text changes with every key typed, so half-typed paths are skipped and the list
        // keeps the files of the last folder that existed. The field and the list can therefore
        // disagree, which is why onRun() checks the folder and lists it again.
        if (QFileInfo(folder->text()).isDir())
            listFiles();
    });
    connect(targetChoice, &QComboBox::currentIndexChanged, this, [this] { onTargetChanged(); });
    connect(files, &QListWidget::itemDoubleClicked, this, [this] { onFileDoubleClick(); });
    connect(runButton, &QPushButton::clicked, this, [this] { onRun(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void PhotoImportDialog::showEvent(QShowEvent* e)
{
    // An empty or vanished folder falls back to the program's own directory, so the dialog opens
    // with a path that can be listed.
    if (!QFileInfo(folder->text()).isDir())
        folder->setText(QCoreApplication::applicationDirPath());
    // Needed even when the path is unchanged, since setText then sends no signal and the folder's
    // contents may differ from the last showing.
    listFiles();
    progress->setValue(0);
    QDialog::showEvent(e);
}

void PhotoImportDialog::listFiles()
{
    files->clear();
    files->addItems(PhotoFolderFiles(folder->text()));
    fileCount->setText(QStringLiteral("Файлов найдено: %1").arg(files->count()));
}

void PhotoImportDialog::onTargetChanged()
{
    // The note warns of cropping to 3 : 4, and is hidden when the pictures are imported as
    // documents.
    note->setVisible(target() != PhotoImportTarget::Document);
}

void PhotoImportDialog::onFileDoubleClick()
{
    const QListWidgetItem* item = files->currentItem();
    if (!item)
        return;
    const QString path = QDir(folder->text()).filePath(item->text());
    // The file may have been deleted or renamed since the folder was listed; the double click then
    // does nothing.
    if (!QFileInfo::exists(path))
        return;
    auto* viewer = vessar::mainwindow::ImageViewerDialog::instance(this);
    viewer->imageView->setPicture(QPixmap(path));
    viewer->show();
}

PhotoImportTarget PhotoImportDialog::target() const
{
    return PhotoImportTarget(targetChoice->currentData().toInt());
}

PhotoMatchRule PhotoImportDialog::rule() const
{
    // checkedId() is -1 when no button is ticked; the lower bound turns that into 0, the first
    // rule, instead of an invalid enum value.
    return PhotoMatchRule(std::max(0, m_rules->checkedId()));
}

void PhotoImportDialog::onRun()
{
    if (!QFileInfo(folder->text()).isDir())
        return;
    // Takes the folder as it is now, so files added or removed since the last listing are counted
    // correctly in the request and the progress range.
    listFiles();
    if (files->count() == 0) {
        vessar::ui::info(QStringLiteral("Файлы не найдены"), this);
        return;
    }
    // All settings are copied into plain values first, so the work below reads no widgets.
    PhotoImportRequest request;
    request.folder = folder->text();
    for (int i = 0; i < files->count(); ++i)
        request.files << files->item(i)->text();
    request.target = target();
    request.rule = rule();
    request.replace = replace->isChecked();

    vessar::ui::WaitCursor wait;
    // Keeps the settings and the list from being changed, and a second run from being started,
    // until the work returns.
    settingsPanel->setEnabled(false);
    listPanel->setEnabled(false);
    runButton->setEnabled(false);
    // One step per file: with 40 files the bar runs from 0 to 40.
    progress->setRange(0, int(request.files.size()));
    PhotoImportResult result;
    // The lambdas hold request, result and done by reference, so RunPeopleWork must not return
    // before the work has ended. The import only stores its count in the atomic; the bar itself is
    // moved by the last lambda.
    const QString failure = RunPeopleWork(
        QStringLiteral("Не все фотографии импортированы"), [&](vessar::db::Session& main, vessar::db::Session& image, std::atomic<int>& done) {
            result = RunPhotoImport(main, image, request, [&done](int n) { done.store(n); });
        },
        [this](int n) { progress->setValue(n); });
    settingsPanel->setEnabled(true);
    listPanel->setEnabled(true);
    runButton->setEnabled(true);
    // A failure of the work as a whole takes precedence over the error the import recorded in its
    // result.
    const QString error = failure.isEmpty() ? result.error : failure;
    if (!error.isEmpty())
        vessar::ui::error(error, this);
    QString text = QStringLiteral("Импорт успешно выполнен!\nДобавлено фотографий: %1").arg(result.stored);
    // Ambiguous, unreadable and deleted-user entries are listed by name, each group only when it
    // has any, so the operator can see what was left out.
    if (!result.ambiguous.isEmpty())
        text += QStringLiteral("\n\nНесколько пользователей подходят к файлам (пропущены):\n") + result.ambiguous.join(QLatin1Char('\n'));
    if (!result.unreadable.isEmpty())
        text += QStringLiteral("\n\nНе удалось прочитать изображения:\n") + result.unreadable.join(QLatin1Char('\n'));
    if (!result.gone.isEmpty())
        text += QStringLiteral("\n\nПользователи удалены на другом рабочем месте (пропущены):\n") + result.gone.join(QLatin1Char('\n'));
    // After an error the summary appears only if something was stored. An error with 12 stored
    // shows both messages; an error with 0 stored shows the error alone; no error with 0 stored
    // still shows the summary and its skipped files.
    if (error.isEmpty() || result.stored > 0)
        vessar::ui::message(text, QStringLiteral("Импорт завершен"), vessar::ui::Icon::Information, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
    // The dialog's result tells the caller whether the data changed: one stored picture is enough
    // for accepted, even after an error, and none means rejected, even without one.
    if (result.stored >= 1)
        accept();
    else
        reject();
}

} // namespace vessar::people
