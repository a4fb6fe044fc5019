// Version data of the add-in.
#pragma once

namespace trevalo {

inline constexpr const char* kVersion = "1.00.0034";
inline constexpr const char* kFileDescription =
    "MS－Office2000シリーズに対応したVBE機能拡張アドインです";
inline constexpr const char* kComment = "VBE機能拡張COMアドイン";

}  // namespace trevalo
