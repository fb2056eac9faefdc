#include "sites/LinkAddress.h"

#include "foundation/EscapeList.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsControl(char C) {
    return static_cast<unsigned char>(C) < ' ' || C == 0x7F;
}

// The named character references, made once for the whole program.
const TEscapeList& HTMLEntities() {
    static const TEscapeList Entities;
    return Entities;
}

// Every known reference replaced by its character, pairing each ";" with the
// nearest "&" before it from the end of the text.
void DecodeReferencesFromEnd(std::string& S) {
    std::size_t Limit = S.size();
    while (Limit > 0) {
        const std::size_t Semicolon = S.rfind(';', Limit - 1);
        if (Semicolon == std::string::npos)
            return;
        const std::size_t Ampersand = S.rfind('&', Semicolon);
        if (Ampersand == std::string::npos)
            return;
        unsigned char Character = 0;
        const std::string_view Name(S.data() + Ampersand + 1, Semicolon - Ampersand - 1);
        if (!Name.empty() && HTMLEntities().FindEscape(Name, Character))
            S.replace(Ampersand, Semicolon - Ampersand + 1, 1, static_cast<char>(Character));
        Limit = Ampersand;
    }
}

} // namespace

std::string WithoutAddressBreaks(std::string_view URL) {
    URL = platform::TrimBlankOrControl(URL);
    std::string Result;
    Result.reserve(URL.size());
    for (const char C : URL) {
        if (C != '\t' && C != '\r' && C != '\n')
            Result += C;
    }
    return Result;
}

bool IsPlainAddress(std::string_view URL) {
    std::size_t I = 0;
#if defined(__SSE2__)
    // 16 bytes at a time: as signed bytes, those above 127 are negative, so
    // "below 33" takes them with the blanks and controls.
    const __m128i Limit = _mm_set1_epi8(33);
    const __m128i Delete = _mm_set1_epi8(0x7F);
    for (; I + 16 <= URL.size(); I += 16) {
        const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(URL.data() + I));
        const __m128i Bad =
            _mm_or_si128(_mm_cmplt_epi8(Block, Limit), _mm_cmpeq_epi8(Block, Delete));
        if (_mm_movemask_epi8(Bad) != 0)
            return false;
    }
#endif
    for (; I < URL.size(); ++I) {
        const auto Byte = static_cast<unsigned char>(URL[I]);
        if (Byte <= ' ' || Byte >= 127)
            return false;
    }
    // A ";" with an "&" before it may end a character reference.
    const std::size_t Semicolon = URL.rfind(';');
    return Semicolon == std::string_view::npos ||
           URL.substr(0, Semicolon).find('&') == std::string_view::npos;
}

std::string EscapeURL(std::string_view URL) {
    // Most addresses are plain, and escaping leaves those as they are: one
    // copy instead of three.
    if (IsPlainAddress(URL))
        return std::string(URL);
    std::string S = ReplaceString(WithoutAddressBreaks(URL), " ", "%20");
    DecodeReferencesFromEnd(S);
    std::string Result;
    Result.reserve(S.size());
    for (const char C : S) {
        if (static_cast<unsigned char>(C) > 127 || IsControl(C)) {
            Result += '%';
            Result += HexByte(static_cast<unsigned char>(C));
        } else {
            Result += C;
        }
    }
    return Result;
}

int GetURLFolderKind(std::string_view URL) {
    if (URLHasQuery(URL))
        return 0;
    const TURLParts Parts = SplitURLParts(URL);
    if (Parts.Extension.empty() && !Parts.Name.empty())
        return 2;
    if (Parts.Extension.empty() && Parts.Name.empty())
        return Parts.Folder.empty() || Parts.Folder.back() == '/' ? 1 : 0;
    return 0;
}

std::string StripDefaultDocument(std::string_view URL) {
    const std::size_t Separator = URL.find_last_of("/\\");
    const std::string_view Last =
        Separator == std::string_view::npos ? URL : URL.substr(Separator + 1);
    if (platform::AsciiSameText(Last, "index.html") || platform::AsciiSameText(Last, "index.htm"))
        return std::string(URL.substr(0, URL.size() - Last.size()));
    return std::string(URL);
}
