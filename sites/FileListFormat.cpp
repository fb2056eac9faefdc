#include "sites/FileListFormat.h"

#include "foundation/StringUtil.h"
#include "foundation/TagModel.h"
#include "foundation/UrlEscape.h"

#include <algorithm>
#include <charconv>

namespace {

bool BreaksQuotedText(std::string_view Value) {
    return std::any_of(Value.begin(), Value.end(),
                       [](char C) { return C == '"' || static_cast<unsigned char>(C) < 32; });
}

void AppendText(std::string& Text, std::string_view Name, std::string_view Value) {
    Text += ' ';
    Text += Name;
    if (BreaksQuotedText(Value)) {
        Text += "='";
        Text += PercentEncode(Value, "%\"'");
        Text += '\'';
    } else {
        Text += "=\"";
        Text += Value;
        Text += '"';
    }
}

template <class Integer> void AppendNumberText(std::string& Text, Integer Value) {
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

} // namespace

void AppendFileRecordText(std::string& Text, const TFileRecord& Record,
                          std::string_view Destination) {
    Text += "<file";
    AppendText(Text, "URL", Record.URL);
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
    Text += "></file>\r\n";
}

std::string FileRecordText(const TAttr& Attr) {
    std::string Value = Attr.Value().AsString();
    if (Attr.QuoteChar() == '\'') {
        return UnQuoteChars(Value);
    }
    return Value;
}
