#pragma once
// The person card's page " Отпечатки пальцев ": a free finger offers "Добавить отпечаток"
// (PopupMenu7/N45, also on double click), a finger with a print "Удалить отпечаток"
// (PopupMenu8/N44); at most two prints fill the card's slots. "Синхронизировать"
// (AdvGlowButton188) brings the stored person up to date on the readers.
#include <QObject>

class QWidget;

namespace vessar::people { class PersonCardView; }

namespace vessar::biometrics {

class FingerprintPage : public QObject {
    Q_OBJECT
public:
    // Attaches the page's menus, double clicks and button once; later calls find the attached one.
    static FingerprintPage* attach(QWidget* page);

    void onAddFinger(int finger);    // N45Click / finger_noneDblClick
    void onDeleteFinger(int finger); // N44Click
    void onSync();                   // AdvGlowButton188
    // Draws the ten fingers (finger_yes / finger_none) from the card's marks.
    void showFingers();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FingerprintPage(QWidget* page);
    vessar::people::PersonCardView* card() const;
    bool enrolled(int finger) const;
    void showFinger(int finger);
    void showSlots();
    QWidget* m_page;
};

} // namespace vessar::biometrics
