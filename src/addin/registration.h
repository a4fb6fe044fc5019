// The add-in's registration: the values it records so that the editor finds
// and loads it, written into the registry stand-in and removed again.
#pragma once

namespace trevalo {

inline constexpr const char* kProgId = "Trevalo.VBIDEAddIn";
inline constexpr const char* kClassId = "{6E1F3A52-9C4B-4D7E-8A21-3B5C7D9E0F14}";
inline constexpr const char* kAddInDisplayName = "Trevalo";
inline constexpr const char* kAddInDescription =
    "VBE機能拡張アドインです,コードウインドウの右クリックメニューから使用してください";
inline constexpr const char* kTypeLibDescription = "VBE機能拡張COMアドイン";
inline constexpr const char* kAddInsKey = "Software\\Microsoft\\VBA\\VBE\\6.0\\Addins";
// Not loaded at start-up: the user connects it in the add-in manager.
inline constexpr int kLoadBehavior = 0;

bool RegisterAddIn();
bool UnregisterAddIn();

}  // namespace trevalo
