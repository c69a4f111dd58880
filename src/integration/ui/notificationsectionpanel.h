#pragma once
// "Рассылка уведомлений" (main panel panel1_6, section 21): the rules of fb_ntf in AdvStringGrid28
// with add, clone, edit and delete, the rule window TForm61, and the box " Пробное уведомление "
// that asks the server for a test message (testsms). After every change of the rules the server
// is told to reload them (updatesms), and a reload it refuses is reported.
#include <QWidget>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::integration {

class NotificationRuleDialog;
enum class RuleMode;

class NotificationSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit NotificationSectionPanel(QWidget* parent = nullptr);

    // The section loader: FillNotificationList with no id.
    void OpenSection();
    // Refills the rules grid; selects the rule of `selectId` when given and found. Throws DbError.
    void FillNotificationList(const QString& selectId = {});
    // The rule window, made on first use.
    NotificationRuleDialog* ruleDialog();
    // How the rule window is shown (default exec()); tests act on the prepared window instead.
    void SetRuleRunner(std::function<int(NotificationRuleDialog*)> runner) { m_runner = std::move(runner); }

    // ---- handlers ----------------------------------------------------------------------------
    void onAddRule();      // AdvToolBarButton69Click
    void onCloneRule();    // AdvToolBarButton68Click
    void onEditRule();     // AdvToolBarButton71Click, AdvStringGrid28DblClickCell
    void onDeleteRule();   // AdvToolBarButton70Click
    void onPickRecipients();
    void onSendTest();     // AdvGlowButton139Click

    // ---- components --------------------------------------------------------------------------
    vessar::ui::StringGrid* rulesGrid = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* cloneButton = nullptr;
    QToolButton* editButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QGroupBox* testBox = nullptr;
    QLineEdit* testText = nullptr;
    QLineEdit* testRecipients = nullptr;
    QPushButton* pickButton = nullptr;
    QPushButton* testButton = nullptr;

private:
    void openRule(RuleMode mode);
    QString selectedRuleId() const;
    void reloadServerRules();
    NotificationRuleDialog* m_dialog = nullptr;
    std::function<int(NotificationRuleDialog*)> m_runner;
};

} // namespace vessar::integration
