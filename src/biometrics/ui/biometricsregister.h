#pragma once
// Start-up registration of the biometrics module: its pages, hooks and windows reach the main window here.

namespace vessar::biometrics {
void RegisterBiometrics();
} // namespace vessar::biometrics
