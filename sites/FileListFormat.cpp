/*
 * Turns a file record into the text of its tag, and keeps logins and secret values out of that
 * text. AppendFileRecordText drives the work: it appends one attribute after another to the
 * caller's string, passing the address and the post data through the hiding functions first where
 * there may be something to hide. Hiding rests on views into the original text, whose positions
 * show which stretches to copy and which to replace. HasHiddenValue looks for the marker in the
 * same places, and FileRecordText undoes the encoding of a single value. Nothing here keeps state
 * between calls.
 */
#include "sites/FileListFormat.h"

#include "foundation/StringUtil.h"
#include "foundation/UrlEscape.h"

#include <algorithm>
#include <charconv>

namespace {

// The cast matters where char is signed: bytes from 128 up would be negative there, count as less
// than 32 and force plain UTF-8 text into the encoded form.
bool BreaksQuotedText(std::string_view Value) {
    return std::any_of(Value.begin(), Value.end(),
                       [](char C) { return C == '"' || static_cast<unsigned char>(C) < 32; });
}

void AppendText(std::string& Text, std::string_view Name, std::string_view Value) {
    Text += ' ';
    Text += Name;
    if (BreaksQuotedText(Value)) {
        Text += "='";
        // The percent sign is encoded along with both quotes, because a value's own "%41" would
        // otherwise read back as "A".
        AppendPercentEncoded(Text, Value, "%\"'");
        Text += '\'';
    } else {
        Text += "=\"";
        Text += Value;
        Text += '"';
    }
}

template <class Integer> void AppendNumberText(std::string& Text, Integer Value) {
    // A 64-bit integer takes at most 20 characters with its sign, so the conversion cannot run out
    // of room and its error code is not looked at.
    char Digits[24];
    const auto End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
    Text.append(Digits, End);
}

template <class Integer>
void AppendNumber(std::string& Text, std::string_view Name, Integer Value) {
    Text += ' ';
    Text += Name;
    Text += "=\"";
    AppendNumberText(Text, Value);
    Text += '"';
}

void AppendTrue(std::string& Text, std::string_view Name) {
    Text += ' ';
    Text += Name;
    Text += "=\"true\"";
}

// Calls Visit(Value) for the value of every "name=value" pair of Pairs; a
// pair without "=" has no value.
template <class Visitor> void ForEachValue(std::string_view Pairs, Visitor&& Visit) {
    while (!Pairs.empty()) {
        const std::size_t End = Pairs.find('&');
        const std::string_view Pair = Pairs.substr(0, End);
        // Only the first "=" separates, so "a=b=c" has the value "b=c"; the empty pair in
        // "a=1&&b=2" is passed over.
        if (const std::size_t Equals = Pair.find('='); Equals != std::string_view::npos)
            Visit(Pair.substr(Equals + 1));
        if (End == std::string_view::npos)
            break;
        Pairs.remove_prefix(End + 1);
    }
}

// The query of an address: after its first "?", up to a "#".
std::string_view QueryOf(std::string_view URL, std::size_t& Start) {
    Start = URL.find('?');
    if (Start == std::string_view::npos)
        return {};
    ++Start;
    // Without a "#" the length comes from npos minus Start, which is still beyond the end, so
    // substr stops at the end of the address.
    return URL.substr(Start, URL.find('#', Start) - Start);
}

// The login of an address: what stands before the "@" of its authority.
std::string_view LoginOf(std::string_view URL) {
    const std::size_t Scheme = URL.find("://");
    if (Scheme == std::string_view::npos)
        return {};
    const std::size_t Start = Scheme + 3;
    const std::string_view Authority = URL.substr(Start, URL.find_first_of("/?#", Start) - Start);
    const std::size_t At = Authority.rfind('@');
    return At == std::string_view::npos ? std::string_view() : Authority.substr(0, At);
}

} // namespace

std::string HideSecretValues(std::string_view Pairs, const std::vector<std::string>& Secrets) {
    std::string Hidden;
    if (Secrets.empty())
        return std::string(Pairs);
    Hidden.reserve(Pairs.size());
    // Everything in Pairs before this position is already in Hidden, either copied or replaced.
    std::size_t Copied = 0;
    ForEachValue(Pairs, [&](std::string_view Value) {
        if (Value.empty() || std::find(Secrets.begin(), Secrets.end(), Value) == Secrets.end())
            return;
        // Value is a view into Pairs, so the pointer difference is its offset. With the secret
        // "xy", "u=bob&p=xy&k=1" gives At 8 and Copied 10, and the result is "u=bob&p=***&k=1".
        const auto At = static_cast<std::size_t>(Value.data() - Pairs.data());
        Hidden.append(Pairs.substr(Copied, At - Copied));
        Hidden.append(HiddenValue);
        Copied = At + Value.size();
    });
    Hidden.append(Pairs.substr(Copied));
    return Hidden;
}

std::string HideAddressSecrets(std::string_view URL, const std::vector<std::string>& Secrets) {
    std::string Hidden(URL);
    const std::string_view Login = LoginOf(URL);
    if (!Login.empty())
        Hidden.replace(static_cast<std::size_t>(Login.data() - URL.data()), Login.size(),
                       HiddenValue);
    std::size_t Start = 0;
    // The query is looked up in Hidden, after the login was replaced, since that replacement may
    // have moved every later position.
    const std::string_view Query = QueryOf(Hidden, Start);
    if (Query.empty())
        return Hidden;
    return Hidden.substr(0, Start) + HideSecretValues(Query, Secrets) +
           Hidden.substr(Start + Query.size());
}

bool HasHiddenValue(std::string_view URL, std::string_view PostData) {
    if (LoginOf(URL) == HiddenValue)
        return true;
    bool Hidden = false;
    const auto See = [&](std::string_view Value) { Hidden = Hidden || Value == HiddenValue; };
    std::size_t Start = 0;
    ForEachValue(QueryOf(URL, Start), See);
    ForEachValue(PostData, See);
    return Hidden;
}

void AppendFileRecordText(std::string& Text, const TFileRecord& Record,
                          std::string_view Destination, const std::vector<std::string>& Secrets) {
    Text += "<file";
    // Most addresses carry nothing to hide: they are written as they stand.
    std::size_t QueryStart = 0;
    // The login is tested apart from Secrets because it is hidden even when that list is empty.
    if (LoginOf(Record.URL).empty() && (Secrets.empty() || QueryOf(Record.URL, QueryStart).empty()))
        AppendText(Text, "URL", Record.URL);
    else
        AppendText(Text, "URL", HideAddressSecrets(Record.URL, Secrets));
    Text += "\r\n";
    AppendText(Text, "HumanStatus", DownloadStateName(Record.Status));
    Text += "\r\n";
    AppendNumber(Text, "StatusCode", Record.StatusCode);
    Text += "\r\n";
    AppendText(Text, "ReasonPhrase", Record.ReasonPhrase);
    AppendText(Text, "Destination", Destination);
    AppendNumber(Text, "Status", static_cast<int>(Record.Status));
    AppendNumber(Text, "Retries", Record.Retries);
    AppendNumber(Text, "Level", Record.Level);
    AppendNumber(Text, "ServerHops", Record.ServerHops);
    AppendNumber(Text, "SubServerLevel", Record.SubServerLevel);
    Text += " FileDate=\"";
    Text += FloatToStr(Record.FileDate);
    Text += '"';
    AppendNumber(Text, "FileSize", Record.FileSize);
    AppendText(Text, "FileType", Record.FileType);
    AppendNumber(Text, "Referer", Record.Referer);
    if ((Record.FileFlags & TFileFlag::NewExtension) != 0) {
        AppendTrue(Text, "NewExtension");
    }
    // HasTemp is never written, so a record with no other flag gets no FileFlags attribute;
    // NewExtension stays in the number besides having its own attribute.
    const auto Flags = static_cast<TFileFlags>(Record.FileFlags & ~TFileFlag::HasTemp);
    if (Flags != 0) {
        Text += " FileFlags=";
        AppendNumberText(Text, static_cast<int>(Flags));
    }
    if (Record.ContinueThisGo) {
        AppendTrue(Text, "ContinueThisGo");
    }
    AppendNumber(Text, "RedirectsTo", Record.RedirectsTo);
    AppendNumber(Text, "RedirectsTo2", Record.RedirectsTo2);
    // The attribute marks the absence of a file, so a tag without it stands for a record whose
    // file is on disk.
    if (!Record.FileOnDisk) {
        AppendTrue(Text, "NoFile");
    }
    if (Record.SocketError != 0) {
        AppendNumber(Text, "SocketError", Record.SocketError);
    }
    if (Record.NewFile) {
        AppendTrue(Text, "NewFile");
    }
    if (!Record.DLActionName.empty()) {
        AppendText(Text, "DLActionName", Record.DLActionName);
    }
    // Only records that waited for an answer carry it: other lists keep
    // their form.
    if (Record.Unanswered != 0) {
        AppendNumber(Text, "Unanswered", Record.Unanswered);
    }
    if (!Record.PostData.empty()) {
        AppendText(Text, "PostData",
                   Secrets.empty() ? Record.PostData : HideSecretValues(Record.PostData, Secrets));
    }
    Text += "></file>\r\n";
}

std::string FileRecordText(std::string Value, char QuoteChar) {
    if (QuoteChar == '\'') {
        return UnQuoteChars(Value);
    }
    return Value;
}
