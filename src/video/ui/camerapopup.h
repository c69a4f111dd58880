#pragma once
// The camera pop-ups of live events (showtrassiralarm, showliniaalarm) and the journal's two
// archive buttons (Trassir AdvGlowButton213, Linia AdvGlowButton174).
#include <QString>

class QWidget;

namespace vessar::monitoring { class JournalPanel; }

namespace vessar::video {

// The bound Trassir camera of the controller for the reader and event kind (reader 0: the common
// camera on a break-in).
void showtrassiralarm(const QString& dvs, int reader, int kind);
// The Trassir pop-up first, then the Linia one.
void showliniaalarm(const QString& dvs, int reader, int kind);

// The archive of the camera bound when the selected journal event happened.
void onTrassirJournalArchive(vessar::monitoring::JournalPanel& journal);
void onLiniaJournalArchive(vessar::monitoring::JournalPanel& journal);

// Fills the event hook and connects the journal buttons (register routine).
void RegisterCameraPopups();

} // namespace vessar::video
