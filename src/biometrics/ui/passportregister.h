#pragma once

namespace vessar::biometrics {

// Passport scanning: the card buttons AbbyyButton / PassVisButton, the module pages " Abbyy " and
// " PassportVision " with their template mappings.
void RegisterPassportScanning();

// The card buttons of a kit follow its module switch (after the page's save).
void UpdatePassportCardButtons();

} // namespace vessar::biometrics
