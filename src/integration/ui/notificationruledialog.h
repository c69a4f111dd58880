#pragma once
// The rule window TForm61 ("Новое уведомление", "Клонировать уведомление", "Редактировать
// уведомление"): one notification rule of fb_ntf, its controller, event kind, direction,
// recipients, SMS and e-mail templates with the placeholder menu, delay and sending mode.
#include "integration/notificationrules.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace vessar::integration {

enum class RuleMode { Gone = 0, New = 1, Clone = 2, Edit = 3 };

class NotificationRuleDialog : public QDialog {
    Q_OBJECT
public:
    explicit NotificationRuleDialog(QWidget* parent = nullptr);

    // FormShow for the mode; `selectedId` is the rule of the grid's selected row (clone, edit).
    // False when that rule no longer exists (the mode becomes Gone and the window is not shown).
    bool prepare(RuleMode mode, const QString& selectedId);
    RuleMode ruleMode() const { return m_mode; }
    // The id written by the last successful save; empty before.
    QString savedRuleId() const { return m_savedRuleId; }
    // The rule as the fields hold it.
    NotificationRule ruleFromFields() const;

    // ---- handlers ----------------------------------------------------------------------------
    void onKindChosen();
    void onDelayChanged();
    void onModeChosen();
    void onSave(); // AdvGlowButton136Click
    // A placeholder (or kStandardTemplate for "Стандартный шаблон") into the SMS or e-mail text.
    void insertPlaceholder(QPlainTextEdit* target, const QString& tag);

    // ---- components --------------------------------------------------------------------------
    QComboBox* controllerCombo = nullptr;
    QComboBox* kindCombo = nullptr;
    QLabel* directionLabel = nullptr;
    QCheckBox* entryBox = nullptr;
    QCheckBox* exitBox = nullptr;
    QLabel* holderLabel = nullptr;
    QComboBox* holderCombo = nullptr;
    QLineEdit* recipientsEdit = nullptr;
    QPlainTextEdit* smsText = nullptr;
    QPlainTextEdit* emailText = nullptr;
    QPushButton* smsStar = nullptr;
    QPushButton* emailStar = nullptr;
    QMenu* placeholderMenu = nullptr;
    QSpinBox* delaySpin = nullptr;
    QCheckBox* zonesBox = nullptr;
    QComboBox* modeCombo = nullptr;
    QLabel* scheduleLabel = nullptr;
    QComboBox* scheduleCombo = nullptr;
    QComboBox* mailServerCombo = nullptr;
    QGroupBox* smtpBox = nullptr;
    QPushButton* saveButton = nullptr;

    QStringList controllerIds; // parallel to controllerCombo
    QStringList scheduleIds;   // parallel to scheduleCombo

private:
    void setHolderEnabled(bool on);
    void openPlaceholderMenu(QPlainTextEdit* target);
    RuleMode m_mode = RuleMode::New;
    NotificationRule m_loaded;
    QString m_savedRuleId;
    QPlainTextEdit* m_menuTarget = nullptr;
};

} // namespace vessar::integration
