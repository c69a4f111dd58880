#pragma once
// Wires the fingerprint readers into the program: page " Smartec " of the modules section, the
// controller page " Биометрические считыватели " and the person card's fingerprint page.
namespace vessar::biometrics {
void RegisterFingerprintReaders();
} // namespace vessar::biometrics
