#pragma once

// Properties every input must keep, shared by the libFuzzer entry point and the
// ordinary test run that replays the seed corpus and random inputs:
// - reading never fails on content, and every record lies inside the text;
// - writing an unchanged document gives back the input byte for byte;
// - after every attribute value, script string and style address is given a
//   value full of quotes, angle brackets and blanks, the written document reads
//   back with the same tags and parameters, and each such value reads back
//   (percent-decoded) as it was set.
// A broken property is reported as a text; an empty text means all held.

#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"
#include "platform/ByteText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

inline constexpr std::string_view HostileValue = "a\"b'c<d>e f\tg`(h)i,j";

inline std::string PercentDecoded(std::string_view S) {
    auto Digit = [](char C) {
        if (C >= '0' && C <= '9')
            return C - '0';
        if (C >= 'A' && C <= 'F')
            return C - 'A' + 10;
        return -1;
    };
    std::string Out;
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] == '%' && I + 2 < S.size() && Digit(S[I + 1]) >= 0 && Digit(S[I + 2]) >= 0) {
            Out += static_cast<char>(Digit(S[I + 1]) * 16 + Digit(S[I + 2]));
            I += 2;
        } else {
            Out += S[I];
        }
    }
    return Out;
}

inline bool IsRealTag(const TTagData& Tag) {
    return Tag.Kind == TTagKind::Opening || Tag.Kind == TTagKind::Closing ||
           Tag.Kind == TTagKind::Closed;
}

inline std::string CheckRecordBounds(const TFastHTMLParser& Parser, const TTagData& Tag) {
    const int64_t Len = Parser.TextLength();
    if (IsRealTag(Tag)) {
        if (Tag.Offset < 0 || Tag.Length < 0 || Tag.Offset + Tag.Length > Len)
            return "tag outside the text";
        if (Tag.NameOffset < Tag.Offset || Tag.NameLength < 0 ||
            Tag.NameOffset + Tag.NameLength > Tag.Offset + Tag.Length)
            return "tag name outside its tag";
    }
    for (const TParamData* P : Tag.Params) {
        if (P->Tag != &Tag)
            return "parameter of another tag";
        if (IsRealTag(Tag) && (P->Offset < Tag.Offset || P->Length < 0 ||
                               P->Offset + P->Length > Tag.Offset + Tag.Length))
            return "parameter outside its tag";
        if (P->ValueOffset >= 0 && (P->ValueLength < 0 || P->ValueOffset + P->ValueLength > Len))
            return "value outside the text";
        if (P->SubParams != nullptr) {
            for (const TParamData* E : P->SubParams->Params)
                if (E->ValueOffset < P->ValueOffset ||
                    E->ValueOffset + E->ValueLength > P->ValueOffset + P->ValueLength)
                    return "sub-parameter outside its value";
            std::string Problem = CheckRecordBounds(Parser, *P->SubParams);
            if (!Problem.empty())
                return Problem;
        }
    }
    return {};
}

// An event or style attribute: its value is read again as a script or style
// sheet, so a new value of its own may well hold strings or addresses.
inline bool HoldsScriptOrStyle(const TParamData& P) {
    const std::string Name = P.Tag->Parser->ExtractString(P.Offset, P.NameLength);
    return (Name.size() >= 3 && platform::AsciiLower(Name[0]) == 'o' &&
            platform::AsciiLower(Name[1]) == 'n') ||
           P.NameEquals("style");
}

// Every parameter of every tag, and every string and address, gets V.
inline void SetEveryValue(TFastHTMLParser& Parser, const std::string& V) {
    for (TTagData* Tag : Parser.Tags) {
        for (TParamData* P : Tag->Params) {
            if (P->SubParams != nullptr) {
                for (TParamData* E : P->SubParams->Params)
                    E->SetValue(V);
            } else if (!IsRealTag(*Tag) || !HoldsScriptOrStyle(*P)) {
                P->SetValue(V);
            }
        }
    }
}

// The shape of a parsed document: per tag its kind, parameter count and the
// sub-parameter counts.
inline std::string Shape(const TFastHTMLParser& Parser) {
    std::string S;
    for (const TTagData* Tag : Parser.Tags) {
        S += std::to_string(static_cast<int>(Tag->Kind)) + ":" + std::to_string(Tag->ParamCount());
        for (const TParamData* P : Tag->Params)
            if (P->SubParams != nullptr)
                S += "/" + std::to_string(P->SubParams->ParamCount());
        S += " ";
    }
    return S;
}

inline std::string CheckValuesReadBack(const TFastHTMLParser& Parser) {
    for (const TTagData* Tag : Parser.Tags) {
        for (const TParamData* P : Tag->Params) {
            if (P->SubParams != nullptr) {
                for (const TParamData* E : P->SubParams->Params)
                    if (PercentDecoded(E->GetValue()) != HostileValue)
                        return "sub-parameter value read back as " + E->GetValue();
            } else if ((!IsRealTag(*Tag) || !HoldsScriptOrStyle(*P)) &&
                       PercentDecoded(P->GetValue()) != HostileValue) {
                return "value read back as " + P->GetValue();
            }
        }
    }
    return {};
}

inline std::string FuzzFastHTML(std::string_view Input) {
    // Reused, as the program reuses its parsers: a new parser catches up with
    // every name interned so far, which would dominate a long fuzz run.
    static TFastHTMLParser Parser;
    static TFastHTMLParser Again;
    for (const TDocumentKind Kind :
         {TDocumentKind::Page, TDocumentKind::Script, TDocumentKind::StyleSheet}) {
        const std::string Text(Input);
        Parser.ReadHTMLString(Text, Kind);
        const std::string Where = " (kind " + std::to_string(static_cast<int>(Kind)) + ")";
        if (Parser.Text() != Text)
            return "text changed by reading" + Where;
        for (const TTagData* Tag : Parser.Tags) {
            std::string Problem = CheckRecordBounds(Parser, *Tag);
            if (!Problem.empty())
                return Problem + Where;
        }
        std::string Out;
        Parser.WriteHTMLString(Out);
        if (Out != Text)
            return "unchanged document not written back byte for byte" + Where;

        const std::string ShapeBefore = Shape(Parser);
        SetEveryValue(Parser, std::string(HostileValue));
        Parser.WriteHTMLString(Out);
        Again.ReadHTMLString(Out, Kind);
        // A value set on every parameter also gives a value to those without
        // one, which then read back with it: compare the shapes and values.
        if (Shape(Again) != ShapeBefore)
            return "written document reads back with other records" + Where;
        std::string Problem = CheckValuesReadBack(Again);
        if (!Problem.empty())
            return Problem + Where;
    }
    return {};
}

} // namespace testsupport
