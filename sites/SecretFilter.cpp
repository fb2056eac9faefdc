#include "sites/SecretFilter.h"

#include "foundation/AddressPasswords.h"
#include "foundation/UrlEscape.h"
#include "parsing/FormEncoding.h"
#include "sites/Site.h"
#include "sites/WebAction.h"

#include <algorithm>

namespace {

bool EndsAddress(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

// Text with the values of the named fields masked in every query.
std::string WithoutFieldValues(std::string_view Text, const std::vector<std::string>& Fields) {
    std::string Out;
    std::size_t Copied = 0;
    for (std::size_t Query = Text.find('?'); Query != std::string_view::npos;
         Query = Text.find('?', Query + 1)) {
        std::size_t End = Query + 1;
        while (End < Text.size() && Text[End] != '#' && !EndsAddress(Text[End]))
            ++End;
        for (std::size_t Field = Query + 1; Field < End;) {
            std::size_t Next = Text.find('&', Field);
            if (Next == std::string_view::npos || Next > End)
                Next = End;
            const std::size_t Equals = Text.find('=', Field);
            if (Equals < Next && Equals + 1 < Next &&
                std::find(Fields.begin(), Fields.end(),
                          FormURLDecode(Text.substr(Field, Equals - Field))) != Fields.end()) {
                Out.append(Text.substr(Copied, Equals + 1 - Copied));
                Out.append(TSecretFilter::Mask);
                Copied = Next;
            }
            Field = Next + 1;
        }
        Query = End - 1;
    }
    Out.append(Text.substr(Copied));
    return Out;
}

} // namespace

std::string WithoutSecrets(std::string_view Text, const std::vector<std::string>& FormFields) {
    const std::string Clean = WithoutAddressPasswords(Text);
    if (FormFields.empty())
        return Clean;
    return WithoutFieldValues(Clean, FormFields);
}

TSecretFilter TSecretFilter::Of(const TSite& Site) {
    TSecretFilter Filter;
    Filter.AddValue(Site.Password());
    const TWebActionList& Actions = Site.WebActionList();
    for (int I = 0; I < Actions.Count(); ++I) {
        if (const auto* Filler = dynamic_cast<const TWAFormFiller*>(Actions.Items(I))) {
            for (const std::string& Field : Filler->Fields)
                Filter.AddField(Field);
            for (const std::string& Value : Filler->Values)
                Filter.AddValue(Value);
        }
    }
    return Filter;
}

void TSecretFilter::AddValue(const std::string& Value) {
    if (Value.empty())
        return;
    // As typed, as a form sends it, and percent-encoded as an address may
    // carry it.
    for (std::string Form :
         {Value, FormURLEncode(Value), PercentEncode(Value, "\"#%&+/:;<=>?@[\\]^`{|}")})
        if (std::find(FValues.begin(), FValues.end(), Form) == FValues.end())
            FValues.push_back(std::move(Form));
    // The longer first, so that a value inside another is not masked first.
    std::stable_sort(
        FValues.begin(), FValues.end(),
        [](const std::string& A, const std::string& B) { return A.size() > B.size(); });
}

void TSecretFilter::AddField(const std::string& Name) {
    if (!Name.empty() && std::find(FFields.begin(), FFields.end(), Name) == FFields.end())
        FFields.push_back(Name);
}

std::string TSecretFilter::Apply(std::string_view Text) const {
    std::string Out = WithoutSecrets(Text, FFields);
    for (const std::string& Value : FValues)
        for (std::size_t At = Out.find(Value); At != std::string::npos;
             At = Out.find(Value, At + Mask.size()))
            Out.replace(At, Value.size(), Mask);
    return Out;
}
