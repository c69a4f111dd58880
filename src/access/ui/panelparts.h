#pragma once
// Small parts every panel of the access module builds with: the main connection it works on and
// a control created under its documented name.
#include "platform/db/db.h"
#include "session/dbconnections.h"

namespace vessar::access {

inline db::Session& MainDb() { return session::pFIBDatabase1(); }

template <typename W>
W* Named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

template <typename W>
W* Named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

} // namespace vessar::access
