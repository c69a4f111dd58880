/*
 * Keeps an embedded pass preview in step with the form and the chosen person. Changes in the form
 * go through restartPreview to one single-shot timer, so a run of changes gives one rebuild after
 * the last; its time-out calls setpropuskpreview, which shows what build() prepares. loadForPerson
 * fills the form on a first showing, selectPerson rebuilds without the timer, and resetShown makes
 * the next loadForPerson fill the form again. onPrint stores the settings and sends a fresh
 * build() result to a separate window.
 */
#include "printing/ui/passprintpage.h"

#include "platform/dialogs/messages.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "printing/log.h"
#include "printing/passprinting.h"
#include "printing/ui/colorselector.h"
#include "printing/ui/badgeform.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vessar::printing {

namespace {
constexpr int kQuiet = 500;     // ms of still input before the preview follows
constexpr int kColorPick = 50;  // ms after a colour pick or a first showing
} // namespace

PassPrintPage::PassPrintPage(QWidget* parent) : QWidget(parent), templatesDir(PassTemplatesDir()) {
    setObjectName(QStringLiteral("PassPrintPage"));
    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_print->setObjectName(QStringLiteral("AdvGlowButton232"));
    m_preview = new vessar::report::ReportPreview(this);
    m_preview->setObjectName(QStringLiteral("frxPreview1"));
    // A hidden tick box used as a flag: loadForPerson tests and sets it, resetShown clears it.
    m_shown = new QCheckBox(this);
    m_shown->setObjectName(QStringLiteral("user_4_show"));
    m_shown->hide();
    m_previewTimer = new QTimer(this);
    m_previewTimer->setObjectName(QStringLiteral("previewtimer"));
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(kQuiet);

    auto* form = new QFormLayout;
    m_form = BadgeForm::create(this, form, {"Edit115", "Edit116", "ComboBox112", "AdvOfficeColorSelector3", "ComboBox113"});
    form->addRow(QString(), m_print);
    auto* left = new QWidget(this);
    left->setLayout(form);
    left->setMaximumWidth(360);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left, 0, Qt::AlignTop);
    layout->addWidget(m_preview, 1);

    connect(m_form.company, &QLineEdit::textChanged, this, [this] { restartPreview(kQuiet); });
    connect(m_form.phone, &QLineEdit::textChanged, this, [this] { restartPreview(kQuiet); });
    connect(m_form.extraLine, &QComboBox::currentIndexChanged, this, [this] { restartPreview(kQuiet); });
    connect(m_form.layout, &QComboBox::currentIndexChanged, this, [this] { restartPreview(kQuiet); });
    connect(m_form.color, &ColorSelector::colorSelected, this, [this] { restartPreview(kColorPick); });
    connect(m_previewTimer, &QTimer::timeout, this, &PassPrintPage::onPreviewTimer);
    connect(m_print, &QPushButton::clicked, this, [this] { onPrint(); });
}

void PassPrintPage::onPreviewTimer() {
    m_previewTimer->stop();
    m_previewTimer->setInterval(kQuiet);
    setpropuskpreview();
}

void PassPrintPage::restartPreview(int intervalMs) {
    // Stopping first makes each call start the wait again: with the 500 ms interval, changes at 0,
    // 300 and 600 ms give one rebuild at about 1100 ms.
    m_previewTimer->stop();
    m_previewTimer->setInterval(intervalMs);
    m_previewTimer->start();
}

void PassPrintPage::applyDepartmentColor(const PassPerson& person, const DepartmentColors& colors) {
    if (const auto c = ColorOfDepartment(colors, person.departmentId)) m_form.color->setColor(*c);
}

void PassPrintPage::loadForPerson(const PassPerson& person, const DepartmentColors& colors) {
    m_person = person;
    // While the flag is set, a call only replaces m_person; it neither fills the form nor asks for
    // a rebuild.
    if (m_shown->isChecked()) return;
    m_shown->setChecked(true);
    // Filling the form would otherwise set off the change handlers and start the timer with the
    // 500 ms wait. The blockers last to the end of the method, where the rebuild is asked for
    // once.
    const QSignalBlocker b1(m_form.company), b2(m_form.phone), b3(m_form.extraLine), b4(m_form.layout);
    const QStringList layouts = PassLayoutNames(templatesDir);
    // The colour comes from the department list only, never from [badge] color.
    m_form.fill(LoadBadgeSettings(static_cast<int>(layouts.size())), layouts, false);
    applyDepartmentColor(person, colors);
    restartPreview(kColorPick);
}

void PassPrintPage::selectPerson(const PassPerson& person, const DepartmentColors& colors) {
    m_person = person;
    applyDepartmentColor(person, colors);
    setpropuskpreview();
}

void PassPrintPage::resetShown() { m_shown->setChecked(false); }

std::shared_ptr<const vessar::report::PreparedReport> PassPrintPage::build() {
    PassBuild build;
    // A combo box without a current item gives index -1, which becomes 0 here and for the extra
    // line below.
    build.layout = std::max(0, m_form.layout->currentIndex());
    build.barcodes = true;
    PassVariables v;
    v.person = m_person;
    v.company = m_form.company->text();
    v.phone = m_form.phone->text();
    v.extraLine = std::max(0, m_form.extraLine->currentIndex());
    v.cardPage = true;
    try {
        auto& main = vessar::session::pFIBDatabase1();
        v.keys = ReadPassKeys(main, m_person.id, true);
        // The car number goes into the copy in v.person, so m_person keeps what the caller gave.
        v.person.carNumber = ReadCarNumber(main, m_person.id);
    } catch (const std::exception& e) {
        qCWarning(lcPrinting) << "keys of" << m_person.id << "not read:" << e.what();
        ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Не удалось прочитать ключи пользователя")), this);
        return nullptr;
    }
    build.people = {v};
    // The colour is read once and captured by value, so the callback does not depend on the form
    // later.
    const QColor color = m_form.color->color();
    build.colorOf = [color](const PassVariables&) { return color; };
    build.photoOf = PhotoReader(this);
    return PreparePasses(templatesDir, m_form.layoutNames(), build, this);
}

void PassPrintPage::setpropuskpreview() {
    auto report = build();
    // After a failure the old pass must go, or the preview could go on showing the person before.
    if (!report) {
        m_preview->clear();
        return;
    }
    m_preview->setReport(report);
    m_preview->zoomToPage();
}

vessar::report::PreviewWindow* PassPrintPage::onPrint() {
    // Stored before build(), so the settings are kept even when the keys cannot be read.
    m_form.store(this);
    auto report = build();
    if (!report) return nullptr;
    return vessar::report::PreviewWindow::show(report, QStringLiteral("Печать пропуска"), window());
}

} // namespace vessar::printing
