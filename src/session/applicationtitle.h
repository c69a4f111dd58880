#pragma once
// The program's title: the login window's caption and the application's name.
namespace vessar::session {

inline constexpr char kApplicationTitle[] = "Вессар Контроль доступа - Клиент";

} // namespace vessar::session
