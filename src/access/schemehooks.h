#pragma once
// What other modules add to the access-scheme page: the people bound to the selected scheme
// ("Показать пользователей"). Its button stays disabled until a module registers the hook.
#include <QString>

#include <functional>

class QWidget;

namespace vessar::access {

using SchemePeopleHook = std::function<void(QWidget* parent, qint64 schemeId, const QString& name)>;

void SetSchemePeopleHook(SchemePeopleHook hook);
const SchemePeopleHook& SchemePeople();

} // namespace vessar::access
