#pragma once

#include <string>

// The version of the program: the major number, a point and the minor number
// written with two digits.
inline constexpr int ProgramMajorVersion = 3;
inline constexpr int ProgramMinorVersion = 30;

// "3.30".
std::string MakeVersionString();

// The version text, made once.
const std::string& ProgramVersion();
