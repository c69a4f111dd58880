#pragma once
// "Пакетное добавление ключей" (TForm15): registers the ticked rows of the batch list as normal
// keys, or as guest keys of the ticked access schemes (a controller reached through one scheme
// only), on a worker connection with the gauge following the run.
#include "keys/keybatch.h"
#include "keys/schemecoverage.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vessar::keys {

class BatchKeysDialog : public QDialog {
    Q_OBJECT
public:
    explicit BatchKeysDialog(QWidget* parent = nullptr);

    // The rows of the list as they are now and the caption (the list's counter text); the dialog
    // is reset as on every showing.
    void prepare(const QVector<BatchKeyRow>& rows, const QString& caption);

    int registered() const { return static_cast<int>(m_done.size()); }
    const QVector<qint64>& registeredKeys() const { return m_done; }
    bool failed() const { return m_failed; }

    // Handlers.
    void onKindChanged();
    void onSchemeTicked(QListWidgetItem* item);
    void onAdd();

    QComboBox* kindCombo;
    QWidget* schemePanel;
    QListWidget* schemeList;
    QComboBox* schemeIds;
    QPushButton* addButton;
    QPushButton* cancelButton;
    QProgressBar* gauge;
    QWidget* content;

private:
    QVector<BatchKeyRow> m_rows;
    QVector<qint64> m_done;
    bool m_failed = false;
    SchemeCoverage m_coverage;
    bool m_filling = false;
};

} // namespace vessar::keys
