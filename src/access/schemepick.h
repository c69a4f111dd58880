#pragma once
// What the scheme picker offers to one access of a person: every scheme the operator may see,
// with its controllers and whether it can join the access (one access holds at most one scheme
// per controller). Nothing is written.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::access {

enum class PickState { Free, Held, Conflicting };

struct PickableScheme {
    qint64 id = 0;
    QString name;
    QStringList controllerIds;
    QStringList controllerNames;
    PickState state = PickState::Free;
};

// By name. `heldIds`: the schemes the access holds; `restricted`: the operator's comma-terminated
// list of hidden scheme ids (empty: none hidden).
QVector<PickableScheme> LoadPickableSchemes(db::Session& session, const QVector<qint64>& heldIds, const QString& restricted);
// True when two of the picked schemes share a controller.
bool PickedSchemesOverlap(const QVector<QStringList>& controllerIdsOfPicked);

} // namespace vessar::access
