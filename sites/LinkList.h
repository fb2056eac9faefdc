#pragma once

#include "foundation/Exception.h"
#include "foundation/HashLinP.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Raised when the link list cannot be written.
class TSecretFilter;

class ELinkListError : public Exception {
public:
    using Exception::Exception;
};

// How an address was linked, one bit per kind (bit i is kind i, so the kind
// "Tl" is 512). Of the sixteen possible kinds the first twelve have a code.
using TLinkKinds = uint16_t;

// The two-letter code of each named kind, by kind number, as written to
// "LinkList.dat".
inline constexpr std::array<std::string_view, 12> LinkKindCodes = {
    "Aa", "Ho", "Wt", "Td", "Th", "Sd", "Fi", "Ts", "To", "Tl", "Wp", "Gs"};

struct TLink {
    TLinkKinds Kinds = 0;
};

// The kinds with which each address of a site run was met, by lower-cased
// address; written once at the end of the run and never read back.
class TLinkList {
public:
    TLinkList();
    TLinkList(const TLinkList&) = delete;
    TLinkList& operator=(const TLinkList&) = delete;

    // Notes Address with Kinds unless it is there already: an address keeps
    // the kinds it was first given.
    void Add(std::string_view Address, TLinkKinds Kinds);
    // Forgets Address; nothing happens when it is not there.
    void Remove(std::string_view Address);
    // The kinds noted for Address, 0 when it is not there.
    TLinkKinds GetKinds(std::string_view Address);
    int Count() const { return FTable.Count(); }

    // Writes one line per address in the table's slot order: the codes of
    // its kinds in kind order, ";", the lower-cased address and CR LF. A CR
    // or LF inside an address, which would split its line, is written as
    // "%0D" or "%0A": addresses are lower-cased, so these upper-case escapes
    // never stand for themselves and a reader turns them back into the
    // bytes. Other addresses are written as they are. The file is replaced
    // safely; raises ELinkListError when it cannot be. With Secrets, every
    // secret in an address is masked.
    void SaveToFile(const std::string& FileName, const TSecretFilter* Secrets = nullptr) const;

private:
    ThtHashTableLinear<TLink> FTable;
};
