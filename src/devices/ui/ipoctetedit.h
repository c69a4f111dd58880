#pragma once
// Four numeric octet editors of an address (at most three digits each, the focus moving on when
// one is full), as the add page and the network settings window show them.
#include <QStringList>
#include <QWidget>

class QLineEdit;

namespace vessar::devices {

class IpOctetEdit : public QWidget {
    Q_OBJECT
public:
    // names: the objectNames of the four editors.
    IpOctetEdit(const QStringList& names, const QStringList& initial, QWidget* parent = nullptr);

    QStringList octets() const;
    void setOctets(const QStringList& octets);
    // The dotted text as typed.
    QString text() const;
    void focusOctet(int index);

    QLineEdit* edits[4] = {};
};

} // namespace vessar::devices
