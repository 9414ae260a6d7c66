/*
 * Holds the application's names, version and file names as inline compile-time constants, so that
 * several source files can include them without clashing definitions.
 */
#pragma once

#include <array>

// Application constants shared by the build (version block) and the user interface.
namespace pactline {

inline constexpr const char* APP_NAME = "Quorvel Pactline";
inline constexpr const char* APP_VERSION = "1.0.0-preview";
inline constexpr const char* APP_VENDOR = "Brannoch";
inline constexpr const char* APP_DESCRIPTION = "Word契約書体裁整形ツール";
inline constexpr const char* APP_TAGLINE = "契約書の体裁を、文言はそのままに整えます";
inline constexpr const char* APP_COPYRIGHT = "Copyright (C) 2026 Brannoch. All rights reserved.";
// Numbers only, without the suffix of APP_VERSION; keep it in step with FILE_VERSION_STR by hand.
inline constexpr std::array<int, 4> FILE_VERSION_TUPLE = {1, 0, 0, 0};
inline constexpr const char* FILE_VERSION_STR = "1.0.0.0";
inline constexpr std::array<int, 4> PRODUCT_VERSION_TUPLE = {1, 0, 0, 0};
inline constexpr const char* PRODUCT_VERSION_STR = APP_VERSION;
inline constexpr const char* EXE_NAME = "Quorvel_Pactline";
// Repeats EXE_NAME with its extension, so a rename has to change both.
inline constexpr const char* EXE_FILENAME = "Quorvel_Pactline.exe";
inline constexpr const char* APP_DIRNAME = "QuorvelPactline";

}  // namespace pactline
