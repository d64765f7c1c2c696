#include "features/settings/unified_settings_state.h"

// The printer tests of the printer tab.

void UnifiedSettingsState::testBackendPrinter() {}
void UnifiedSettingsState::testPrinter() {}
void UnifiedSettingsState::testCashDrawer() {}
void UnifiedSettingsState::testUsbPrinter() {}
void UnifiedSettingsState::testBluetoothPrinter() {}
