#pragma once
// The key batch list of the key-capture link: the grid AdvStringGrid9 and its count label
// Label328 of the key batch page, filled from the link's signals.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;

namespace vessar::ui { class StringGrid; }

namespace vessar::session {

class EventLink;

// Appends a row to the key batch grid (column 0 an unticked box, column 1 the date and time in the
// short form, column 2 the key) unless a row from row 1 on already holds the key in column 2.
// True when a row was added.
bool AppendCapturedKey(vessar::ui::StringGrid& grid, const QString& key, const QDateTime& now);
// "Выбрано ключей 0 из " + the number of event rows.
QString CapturedKeysLabelText(const vessar::ui::StringGrid& grid);

class CapturedKeysFeed : public QObject {
    Q_OBJECT
public:
    // Follows the link while both exist; the label may be absent.
    CapturedKeysFeed(EventLink* link, vessar::ui::StringGrid* grid, QLabel* label, QObject* parent = nullptr);

private:
    void onCaptureStarted();
    void onCaptureStopped();
    void onKeyCaptured(const QString& key);
    void updateLabel();

    QPointer<vessar::ui::StringGrid> m_grid;
    QPointer<QLabel> m_label;
};

} // namespace vessar::session
