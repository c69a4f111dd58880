#pragma once
// The fire panel behind the simulated server: it answers the raw "unitronik|..." lines of the
// command port as the server forwards them to the panel. The object list goes out as "ok", "*",
// one line per object ("id&&parent&&name&&tip||") and "*"; a panel command gets "ok" and then the
// panel's answer. Scripted failures: "ok" and then silence, a wrong first line, a dropped
// connection after the "ok".
#include "serversim/simtypes.h"

#include <QMutex>
#include <QString>
#include <QStringList>

namespace serversim {

class UnitronikPanel {
public:
    enum class Mode {
        Answer,         // "ok" and the list or the answer
        OkThenSilence,  // "ok" and nothing more
        WrongFirstLine, // the first line is firstLine, not "ok"
        DropAfterOk,    // "ok", then the connection is closed
    };
    struct Object {
        int id = 0;
        int parent = 0;
        QString name;
        int tip = 0;
    };

    // Answers the simulator's fire-panel lines until destroyed.
    explicit UnitronikPanel(BehaviourHost& sim);
    ~UnitronikPanel();
    UnitronikPanel(const UnitronikPanel&) = delete;
    UnitronikPanel& operator=(const UnitronikPanel&) = delete;

    // The panel's object list (the demo's: two devices with their sensors).
    void setObjects(const QList<Object>& objects);
    // The list lines exactly as given (malformed lists, lists without "*").
    void setListLines(const QStringList& lines);
    void setMode(Mode mode, const QString& firstLine = {});
    // The panel's answer to a start or reset command, after delayMs; an empty answer is never sent.
    // Until it is set the panel reports success: "@", the command's ten characters, "00" and the
    // addressed device ("@010004000900001A" for device 26, "@010002000E00A5" for the reset).
    void setAnswer(const QString& answer, int delayMs = 20);
    // The lines that arrived, in order.
    QStringList lines() const;

    static QList<Object> demoObjects();

private:
    QList<LineReply> reply(const QString& line);
    BehaviourHost& m_sim;
    int m_registration = 0;
    mutable QMutex m_lock;
    QStringList m_listLines;
    Mode m_mode = Mode::Answer;
    QString m_firstLine;
    QString m_answer;
    bool m_answerSet = false;
    int m_answerDelayMs = 20;
    QStringList m_lines;
};

} // namespace serversim
