/*
 * Maps lower-cased addresses to kind bits in a hash table and writes them out as text. Add, Remove
 * and GetKinds each lower-case their argument, so lookups ignore ASCII case. SaveToFile builds the
 * whole text in memory before the file is replaced.
 */
#include "sites/LinkList.h"

#include "platform/ByteText.h"
#include "platform/SafeFile.h"
#include "sites/FileListHash.h"
#include "sites/SecretFilter.h"

TLinkList::TLinkList() : FTable(1000, FileListHash) {}

void TLinkList::Add(std::string_view Address, TLinkKinds Kinds) {
    const std::string Key = platform::AsciiLowerCase(Address);
    if (!FTable.Find(Key)) {
        FTable.Insert(Key, TLink{Kinds});
    }
}

void TLinkList::Remove(std::string_view Address) {
    // Asked for every link taken in: an empty list has nothing to remove.
    if (FTable.Count() == 0)
        return;
    const std::string Key = platform::AsciiLowerCase(Address);
    if (FTable.Find(Key)) {
        FTable.Delete(Key);
    }
}

TLinkKinds TLinkList::GetKinds(std::string_view Address) {
    const auto Link = FTable.Find(platform::AsciiLowerCase(Address));
    // An address added with no kinds gives 0 too.
    return Link ? Link->Kinds : TLinkKinds{0};
}

void TLinkList::SaveToFile(const std::string& FileName, const TSecretFilter* Secrets) const {
    std::string Text;
    FTable.WalkTable([&Text, Secrets](const std::string& Address, const TLink& Link) {
        // Masked before escaping, so the filter sees raw CR and LF.
        const std::string Key = Secrets != nullptr ? Secrets->Apply(Address) : Address;
        // Kinds 513 (bits 0 and 9) gives "AaTl"; bits 12 to 15 have no code and write nothing.
        for (std::size_t Kind = 0; Kind < LinkKindCodes.size(); ++Kind) {
            if ((Link.Kinds & (1u << Kind)) != 0) {
                Text += LinkKindCodes[Kind];
            }
        }
        Text += ';';
        for (const char C : Key) {
            Text += C == '\r' ? "%0D" : C == '\n' ? "%0A" : std::string_view(&C, 1);
        }
        Text += "\r\n";
    });
    if (!platform::ReplaceFileSafely(FileName, Text)) {
        throw ELinkListError("Cannot create file " + FileName);
    }
}
