#include "sites/WebAction.h"

#include "foundation/ScramblePassword.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlEscape.h"
#include "foundation/Variables.h"
#include "parsing/FormEncoding.h"
#include "sites/StoredValue.h"

namespace {

// A boolean as the typed variables read one: a non-zero integer, or a text
// beginning with T, Y, t or y.
bool ReadBoolean(const std::string& Value) {
    TVariable Variable;
    Variable.SetAsString(Value);
    return Variable.AsBoolean();
}

} // namespace

// ---- TWebAction ----

std::string TWebAction::DisplayName() const {
    return Name.empty() ? std::to_string(RefNo) : Name;
}

bool TWebAction::ReadAttribute(std::string_view AttrName, const std::string& Value) {
    if (AttrName == "actionname")
        Name = Value;
    else if (AttrName == "actionrefno")
        RefNo = TryStrToInt(Value).value_or(RefNo);
    else if (AttrName == "actionnotarootfile")
        NotARootFile = ReadBoolean(Value);
    else
        return false;
    return true;
}

void TWebAction::WriteAttributes(std::string& Text) const {
    Text += "webaction=";
    Text += ClassName();
    AppendQuotedValue(Text, "actionname", DisplayName());
    if (NotARootFile)
        Text += " actionnotarootfile=yes";
}

void TWebAction::Apply(TFileList&, int, TFastStripParser&) {}

// ---- TWAFormFiller ----

bool TWAFormFiller::ReadAttribute(std::string_view AttrName, const std::string& Value) {
    if (TWebAction::ReadAttribute(AttrName, Value))
        return true;
    if (AttrName == "actionurl")
        URL = Value;
    else if (AttrName == "actionpost")
        Post = ReadBoolean(Value);
    else if (AttrName == "actionfield")
        Fields.push_back(XMLDecode(Value));
    else if (AttrName == "actionkey") {
        const std::optional<std::string> Plain = TryUnscramblePassword(Value);
        if (!Plain)
            FKeptValues[Values.size()] = Value;
        Values.push_back(Plain.value_or(std::string()));
    } else if (AttrName == "actionvalue")
        Values.push_back(XMLDecode(Value));
    else
        return false;
    return true;
}

void TWAFormFiller::WriteAttributes(std::string& Text) const {
    TWebAction::WriteAttributes(Text);
    AppendBareValue(Text, "actionurl", URL);
    if (Post)
        Text += " actionpost=yes";
    for (size_t I = 0; I < Fields.size(); ++I) {
        AppendQuotedValue(Text, "actionfield", XMLEncode(Fields[I]));
        const std::string Value = I < Values.size() ? Values[I] : std::string();
        // A value that could not be read is written back as it was stored,
        // until a new one is entered.
        const auto Kept = FKeptValues.find(I);
        AppendQuotedValue(Text, "actionkey",
                          Kept != FKeptValues.end() && Value.empty() ? Kept->second
                                                                     : ScramblePassword(Value));
    }
}

void TWAFormFiller::Add(const std::string& Field, const std::string& Value) {
    Fields.push_back(Field);
    Values.push_back(Value);
    if (Fields.size() != Values.size())
        throw EWebActionError("Error in StringList counts in TWAFormFiller.Add");
}

void TWAFormFiller::Clear() {
    Fields.clear();
    Values.clear();
    FKeptValues.clear();
    URL.clear();
    Post = false;
}

void TWAFormFiller::SetFromURL(const std::string& Address, const std::string& PostData) {
    Clear();
    Post = !PostData.empty();
    std::string_view Pairs;
    if (Post) {
        URL = Address;
        Pairs = PostData;
    } else {
        const size_t Query = Address.find('?');
        URL = Address.substr(0, Query);
        if (Query != std::string::npos)
            Pairs = std::string_view(Address).substr(Query + 1);
    }
    // A name runs up to the next "&" or "=" (its first character always
    // belongs to it); after "=" the value runs up to the next "&".
    size_t At = 0;
    while (At < Pairs.size()) {
        const size_t Stop = std::min(Pairs.find_first_of("&=", At + 1), Pairs.size());
        const std::string_view PairName = Pairs.substr(At, Stop - At);
        std::string_view Value;
        At = Stop + 1;
        if (Stop < Pairs.size() && Pairs[Stop] == '=') {
            const size_t End = std::min(Pairs.find('&', At), Pairs.size());
            Value = Pairs.substr(At, End - At);
            At = End + 1;
        }
        Add(FormURLDecode(PairName), FormURLDecode(Value));
    }
}

// ---- factory ----

std::unique_ptr<TWebAction> CreateWebAction(std::string_view TypeName) {
    if (TypeName == "TWAFormFiller")
        return std::make_unique<TWAFormFiller>();
    throw EWebActionError("Unknown WebAction type: " + std::string(TypeName));
}
