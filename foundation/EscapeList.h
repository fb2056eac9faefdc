#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// The table of named HTML character entities: "lt", "gt", "amp", "quot" and
// the Latin-1 names of the characters 160 to 255, each standing for one byte.
class TEscapeList {
public:
    // Fills the table with its 100 names.
    TEscapeList();

    // Stores `Name` (normalised: a leading "&" and a trailing ";" removed)
    // with the character it stands for.
    void AddEscape(std::string_view Name, unsigned char Character);

    // Looks `Name` (normalised as above) up: an entry of exactly that name
    // first, else one that differs only in the case of ASCII letters, where a
    // lower-case name wins ("AGRAVE" finds "agrave", not "Agrave").
    bool FindEscape(std::string_view Name, unsigned char& Character) const;

    // `S` with every reference "&name;" whose name is in the table replaced
    // by its character. The scan goes on after the "&" it looked at, so
    // "&amp;lt;" gives "&lt;". Unknown names, an "&" without a later ";" and
    // numeric references stay as they are.
    std::string DecodeEntities(std::string_view S) const;

    size_t Count() const { return FNames.size(); }

private:
    std::map<std::string, unsigned char, std::less<>> FNames;
    std::map<std::string, unsigned char, std::less<>> FFolded;
    size_t FLongestName = 0;
};
