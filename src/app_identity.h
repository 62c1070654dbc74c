#pragma once
// The application's identity; the profile folder and the secrets are keyed by kAppId.

namespace tafu {

inline constexpr const char* kAppId = "com.harbornine.tafupet";
inline constexpr const char* kProductName = "塔芙";
inline constexpr const char* kVersion = "1.3.0";
inline constexpr const char* kCompany = "harbornine";
inline constexpr const char* kPackageName = "tafu-pet";
inline constexpr const char* kDescription = "塔芙 Tafu · Harbor Nine Desktop Pet";
inline constexpr const char* kWindowLabel = "main";
// The desktop-file id: the menu entry is <id>.desktop, and so is the entry that starts the pet with
// the desktop, so that desktops treat the two as one application.
inline constexpr const char* kDesktopFileId = kAppId;
inline constexpr const char* kWindowTitle = "塔芙 Tafu";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 720;

// The page's origin. Local storage is keyed by it: changing it loses every user's saved state.
inline constexpr const char* kPageScheme = "tafu";
inline constexpr const char* kPageHost = "app";
inline constexpr const char* kPageOrigin = "tafu://app";
inline constexpr const char* kStartPage = "tafu://app/index.html";

}  // namespace tafu
