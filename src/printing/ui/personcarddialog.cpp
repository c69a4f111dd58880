/*
 * Shows one person's fields and photo and prints the ticked ones. open() takes the single window
 * from instance(), sets the source and id with setPerson and runs it modally; showEvent then calls
 * load, which reads the fields and the photo over two database connections into the edits and
 * m_image. onPrintTicked reads nothing again: it prints the texts, ticks and image the window
 * holds at that moment. setPerson must therefore come before the showing, since by itself it
 * refreshes nothing.
 */
#include "printing/ui/personcarddialog.h"

#include "platform/dialogs/messages.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "printing/log.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::printing {

PersonCardDialog::PersonCardDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm73"));
    setWindowTitle(QStringLiteral("Карточка пользователя"));
    auto* grid = new QGridLayout;
    m_photoTick = new QCheckBox(QStringLiteral("Фотография:"), this);
    m_photoTick->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(m_photoTick, 0, 0);
    const auto captions = PersonCardCaptions();
    // Object names run two ahead of the index because CheckBox1 is the photo's tick: field 0 gets
    // CheckBox2 and Edit2 and stands in grid row 1, below the photo row.
    for (int f = 0; f < kCardFields; ++f) {
        m_ticks[f] = new QCheckBox(captions[f], this);
        m_ticks[f]->setObjectName(QStringLiteral("CheckBox%1").arg(f + 2));
        m_edits[f] = new QLineEdit(this);
        m_edits[f]->setReadOnly(true);
        m_edits[f]->setObjectName(QStringLiteral("Edit%1").arg(f + 2));
        grid->addWidget(m_ticks[f], f + 1, 0);
        grid->addWidget(m_edits[f], f + 1, 1);
    }
    m_photo = new QLabel(this);
    m_photo->setObjectName(QStringLiteral("Image1"));
    m_photo->setFixedSize(180, 240);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setFrameShape(QFrame::StyledPanel);
    auto* printButton = new QPushButton(QStringLiteral("Печать отмеченных полей"), this);
    auto* allButton = new QPushButton(QStringLiteral("Отметить все поля"), this);
    auto* noneButton = new QPushButton(QStringLiteral("Снять все отметки"), this);
    printButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    allButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    noneButton->setObjectName(QStringLiteral("AdvGlowButton3"));
    connect(printButton, &QPushButton::clicked, this, [this] { onPrintTicked(); });
    connect(allButton, &QPushButton::clicked, this, &PersonCardDialog::onTickAll);
    connect(noneButton, &QPushButton::clicked, this, &PersonCardDialog::onClearAll);
    auto* right = new QVBoxLayout;
    right->addWidget(m_photo);
    right->addStretch();
    right->addWidget(printButton);
    right->addWidget(allButton);
    right->addWidget(noneButton);
    auto* top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(right);
    resize(720, 640);
}

void PersonCardDialog::setPerson(CardSource source, qint64 personId) {
    m_source = source;
    m_id = personId;
}

void PersonCardDialog::showEvent(QShowEvent* event) {
    if (!m_shownOnce) {
        m_shownOnce = true;
        onTickAll();
    }
    load();
    QDialog::showEvent(event);
}

void PersonCardDialog::load() {
    const bool archive = m_source == CardSource::Archive;
    // The window is reused for both sources, so the deletion date row must be switched on or off
    // at each load.
    m_ticks[kDeletionDateField]->setVisible(archive);
    m_edits[kDeletionDateField]->setVisible(archive);
    // Everything of the person before is removed ahead of the reading, so a failure cannot leave
    // old data beside a new id.
    for (auto* e : m_edits) e->clear();
    m_image = QImage();
    m_photo->clear();
    try {
        const PersonCardData d = ReadPersonCard(vessar::session::pFIBDatabase1(), m_id, m_source);
        // Field 0 is the id itself and is not taken from d.values, so the loop below starts at 1.
        // It is cleared again when no person was found.
        m_edits[0]->setText(QString::number(m_id));
        if (d.found)
            for (int f = 1; f < kCardFields; ++f) m_edits[f]->setText(d.values[f]);
        else
            m_edits[0]->clear();
        // The photo is read last: when this throws, the fields filled above stay.
        const QByteArray jpeg = ReadCardPhoto(vessar::session::pFIBDatabase2(), m_id, m_source);
        // A person without a photo is a normal case and is not logged; bytes that cannot be
        // decoded are. Either way m_image is null and the text below takes the picture's place.
        if (!jpeg.isEmpty() && !m_image.loadFromData(jpeg)) qCWarning(lcPrinting) << "photo of" << m_id << "cannot be decoded";
    } catch (const std::exception& e) {
        qCWarning(lcPrinting) << "person card" << m_id << "not read:" << e.what();
        ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Не удалось прочитать данные пользователя")), this);
    }
    if (m_image.isNull()) m_photo->setText(QStringLiteral("Нет фотографии"));
    else m_photo->setPixmap(QPixmap::fromImage(m_image.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PersonCardDialog::onTickAll() {
    m_photoTick->setChecked(true);
    for (auto* t : m_ticks) t->setChecked(true);
}

void PersonCardDialog::onClearAll() {
    m_photoTick->setChecked(false);
    for (auto* t : m_ticks) t->setChecked(false);
}

vessar::report::PreviewWindow* PersonCardDialog::onPrintTicked() {
    std::array<QString, kCardFields> captions, values;
    std::array<bool, kCardFields> ticked{};
    for (int f = 0; f < kCardFields; ++f) {
        captions[f] = m_ticks[f]->text();
        values[f] = m_edits[f]->text();
        ticked[f] = m_ticks[f]->isChecked();
    }
    const QStringList blocks = PersonCardBlocks(captions, values, ticked, m_source);
    const bool withPhoto = m_photoTick->isChecked();
    // An unticked photo is passed as nullptr, a ticked one without a picture as a pointer to a
    // null QImage.
    vessar::report::Report report = PersonCardReport(blocks, withPhoto ? &m_image : nullptr);
    auto prepared = std::make_shared<vessar::report::PreparedReport>(vessar::report::PrepareReport(report));
    return vessar::report::PreviewWindow::show(prepared, windowTitle(), this);
}

PersonCardDialog* PersonCardDialog::instance(QWidget* parent) {
    // QPointer turns null if the window is destroyed with its parent, and the next call then
    // creates a new one. While the window lives, the parent given by later calls is ignored.
    static QPointer<PersonCardDialog> window;
    if (!window) window = new PersonCardDialog(parent);
    return window;
}

void PersonCardDialog::open(CardSource source, qint64 personId, QWidget* parent) {
    PersonCardDialog* w = instance(parent);
    w->setPerson(source, personId);
    w->exec();
}

} // namespace vessar::printing
