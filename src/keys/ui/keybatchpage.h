#pragma once
// Page " Пакетное добавление ключей " of the key card (AdvOfficePage9): the list of key numbers the
// directory lacks (captured at readers through the key-capture link, seen in the last day's
// events, or read from a text file) and their registration in one go through BatchKeysDialog.
#include "keys/keybatch.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }
namespace vessar::session { class EventLink; }

namespace vessar::keys {

class BatchKeysDialog;
class KeySectionPanel;

class KeyBatchPage : public QWidget {
    Q_OBJECT
public:
    KeyBatchPage(KeySectionPanel* panel, QWidget* parent);

    // The list as the grid holds it now (its order, its ticks); and shown afresh.
    QVector<BatchKeyRow> rows() const;
    void showRows(const QVector<BatchKeyRow>& rows);
    // Follows the key-capture link (the main window's, unless a test gives its own).
    void attachLink(session::EventLink* link);

    // Handlers.
    void onKeyCaptured(const QString& key);
    void onShowUnknown();
    void onImport();
    void onTickAll(bool state);
    void onRegister();
    void onIssue();     // "Закрепить выбранные ключи за пользователями"
    void onCaptureTimer();
    void onCaptureButton(bool down);
    void updateCounter();

    // The dialog is run through this (tests answer it without a modal loop).
    std::function<int(QDialog*)> runDialog;

    ui::StringGrid* keyList;
    QLabel* counterLabel;
    QPushButton* tickAllButton;
    QPushButton* untickAllButton;
    QPushButton* registerButton;
    QPushButton* issueButton;
    QToolButton* unknownButton;
    QToolButton* captureButton;
    QToolButton* importButton;
    QTimer* captureTimer;
    BatchKeysDialog* dialog;

private:
    void closeCapture();
    KeySectionPanel* m_panel;
    QPointer<session::EventLink> m_link;
};

} // namespace vessar::keys
