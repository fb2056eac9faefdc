#include "sites/DiskFileList.h"

#include "foundation/DateUtil.h"
#include "foundation/Logging.h"
#include "foundation/StringUtil.h"
#include "foundation/TagModel.h"
#include "platform/ByteText.h"
#include "platform/SafeFile.h"
#include "sites/FileListFormat.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

bool IsFile(const std::string& FileName) {
    std::error_code Error;
    return std::filesystem::is_regular_file(FileName, Error);
}

// A stored state outside the table is a file still to fetch.
TDownloadState StoredState(std::int32_t Value) {
    return Value >= 0 && Value < DownloadStateCount ? static_cast<TDownloadState>(Value)
                                                    : TDownloadState::NewWaiting;
}

// A decimal integer of 64 bits, blanks around it allowed.
std::int64_t ReadSize(std::string_view Text) {
    const auto Start = Text.find_first_not_of(" \t");
    const auto Stop = Text.find_last_not_of(" \t");
    const std::string_view Digits =
        Start == std::string_view::npos ? std::string_view() : Text.substr(Start, Stop - Start + 1);
    std::int64_t Value = 0;
    const char* End = Digits.data() + Digits.size();
    const auto Result = std::from_chars(Digits.data(), End, Value);
    if (Digits.empty() || Result.ec != std::errc() || Result.ptr != End) {
        throw EConvertError("'" + std::string(Text) + "' is not a valid integer value");
    }
    return Value;
}

// A floating-point date. Older files carry the decimal separator of the
// locale they were written in, which may be a comma.
TDateTime ReadDate(const TVariable& Value) {
    try {
        return Value.AsFloat();
    } catch (const EScriptException&) {
        std::string Text = Value.AsString();
        const auto Comma = Text.find(',');
        if (Comma == std::string::npos ||
            Text.find_first_of(",.", Comma + 1) != std::string::npos ||
            Text.find('.') != std::string::npos) {
            throw;
        }
        Text[Comma] = '.';
        TVariable Dotted(Value.Name());
        Dotted.SetAsString(std::move(Text));
        return Dotted.AsFloat();
    }
}

TDateTime ReadDate(std::string Text) {
    TVariable Value("FILEDATE");
    Value.SetAsString(std::move(Text));
    return ReadDate(Value);
}

// The fields of a record that the attributes of "FileList.dat" set.
enum class TFileAttr {
    URL,
    Destination,
    Status,
    HumanStatus,
    Retries,
    Level,
    ServerHops,
    SubServerLevel,
    FileSize,
    StatusCode,
    Referer,
    RedirectsTo,
    RedirectsTo2,
    SocketError,
    FileDate,
    FileDate2,
    FileType,
    ReasonPhrase,
    DLActionName,
    PostData,
    NewExtension,
    FileFlags,
    ContinueThisGo,
    NoFile,
    NewFile,
    Unanswered,
};

const std::unordered_map<std::string_view, TFileAttr>& FileAttrs() {
    static const std::unordered_map<std::string_view, TFileAttr> Attrs = {
        {"url", TFileAttr::URL},
        {"destination", TFileAttr::Destination},
        {"status", TFileAttr::Status},
        {"humanstatus", TFileAttr::HumanStatus},
        {"retries", TFileAttr::Retries},
        {"level", TFileAttr::Level},
        {"serverhops", TFileAttr::ServerHops},
        {"subserverlevel", TFileAttr::SubServerLevel},
        {"filesize", TFileAttr::FileSize},
        {"statuscode", TFileAttr::StatusCode},
        {"referer", TFileAttr::Referer},
        {"redirectsto", TFileAttr::RedirectsTo},
        {"redirectsto2", TFileAttr::RedirectsTo2},
        {"socketerror", TFileAttr::SocketError},
        {"filedate", TFileAttr::FileDate},
        {"filedate2", TFileAttr::FileDate2},
        {"filetype", TFileAttr::FileType},
        {"reasonphrase", TFileAttr::ReasonPhrase},
        {"dlactionname", TFileAttr::DLActionName},
        {"postdata", TFileAttr::PostData},
        {"newextension", TFileAttr::NewExtension},
        {"fileflags", TFileAttr::FileFlags},
        {"continuethisgo", TFileAttr::ContinueThisGo},
        {"nofile", TFileAttr::NoFile},
        {"newfile", TFileAttr::NewFile},
        {"unanswered", TFileAttr::Unanswered},
    };
    return Attrs;
}

// The text fields that take their attribute's text as it stands.
std::string TFileRecord::*TextField(TFileAttr Attr) {
    switch (Attr) {
    case TFileAttr::URL:
        return &TFileRecord::URL;
    case TFileAttr::FileType:
        return &TFileRecord::FileType;
    case TFileAttr::ReasonPhrase:
        return &TFileRecord::ReasonPhrase;
    case TFileAttr::DLActionName:
        return &TFileRecord::DLActionName;
    case TFileAttr::PostData:
        return &TFileRecord::PostData;
    default:
        return nullptr;
    }
}

// The integer fields, the same in both file formats.
std::int32_t TFileRecord::*IntegerField(TFileAttr Attr) {
    switch (Attr) {
    case TFileAttr::Retries:
        return &TFileRecord::Retries;
    case TFileAttr::Level:
        return &TFileRecord::Level;
    case TFileAttr::ServerHops:
        return &TFileRecord::ServerHops;
    case TFileAttr::SubServerLevel:
        return &TFileRecord::SubServerLevel;
    case TFileAttr::StatusCode:
        return &TFileRecord::StatusCode;
    case TFileAttr::Referer:
        return &TFileRecord::Referer;
    case TFileAttr::RedirectsTo:
        return &TFileRecord::RedirectsTo;
    case TFileAttr::RedirectsTo2:
        return &TFileRecord::RedirectsTo2;
    case TFileAttr::SocketError:
        return &TFileRecord::SocketError;
    case TFileAttr::Unanswered:
        return &TFileRecord::Unanswered;
    default:
        return nullptr;
    }
}

// A stored value, read the way an attribute's value reads: the general
// reader hands its attribute's value, the reader of the written form a view
// of the file, made a value only when it is read as a number.
class TStoredValue {
public:
    explicit TStoredValue(const TVariable& Value) : FVariable(&Value) {}
    explicit TStoredValue(std::string_view Text) : FText(Text) {}

    std::string Text() const { return FVariable ? FVariable->AsString() : std::string(FText); }
    // The text as an attribute quoted with Quote gives it.
    std::string Text(char Quote) const { return FileRecordText(Text(), Quote); }
    const TVariable& Value() const {
        if (!FVariable) {
            FOwn.emplace("VALUE");
            FOwn->SetAsString(std::string(FText));
            FVariable = &*FOwn;
        }
        return *FVariable;
    }

private:
    mutable const TVariable* FVariable = nullptr;
    mutable std::optional<TVariable> FOwn;
    std::string_view FText;
};

// Sets the field an attribute of a record names from its stored value;
// throws as the value's conversion does.
void ReadFileAttr(TFileAttr Attr, const TStoredValue& Stored, char Quote, TFileRecord& Record,
                  std::vector<std::string>& Destinations) {
    if (std::string TFileRecord::*const Field = TextField(Attr)) {
        Record.*Field = Stored.Text(Quote);
        return;
    }
    switch (Attr) {
    case TFileAttr::Destination:
        Destinations.push_back(Stored.Text(Quote));
        break;
    case TFileAttr::Status:
        Record.Status = StoredState(Stored.Value().AsInteger());
        break;
    case TFileAttr::HumanStatus:
        break;
    case TFileAttr::FileSize:
        Record.FileSize = ReadSize(Stored.Text());
        break;
    case TFileAttr::FileDate:
        Record.FileDate = ReadDate(Stored.Value());
        break;
    case TFileAttr::FileDate2:
        Record.FileDate = CompactStrToDateTime(Stored.Text());
        break;
    case TFileAttr::NewExtension:
        if (Stored.Value().AsBoolean()) {
            Record.FileFlags |= TFileFlag::NewExtension;
        }
        break;
    case TFileAttr::FileFlags:
        Record.FileFlags =
            static_cast<TFileFlags>(Stored.Value().AsInteger() & 0xFF & ~TFileFlag::HasTemp);
        break;
    case TFileAttr::ContinueThisGo:
        if (Stored.Value().AsBoolean()) {
            Record.ContinueThisGo = true;
        }
        break;
    case TFileAttr::NoFile:
        if (Stored.Value().AsBoolean()) {
            Record.FileOnDisk = false;
        }
        break;
    case TFileAttr::NewFile:
        Record.NewFile = true;
        break;
    default:
        Record.*IntegerField(Attr) = Stored.Value().AsInteger();
        break;
    }
}

// Whether reading the attribute may fail: the texts never do.
bool MayFailToRead(TFileAttr Attr) {
    return TextField(Attr) == nullptr && Attr != TFileAttr::Destination &&
           Attr != TFileAttr::HumanStatus && Attr != TFileAttr::NewFile;
}

// ---------------------------------------------------------------- the written form

bool IsListBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

bool IsNameLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
}

// One attribute of a record as it stands in the file.
struct TStoredAttr {
    TFileAttr Attr;
    char Quote;
    std::string_view Value;
};

enum class TRecordText { Read, CutShort, Foreign };

// Reads the record at Text[At] when it is in the form SaveToFile writes:
// "<file", known attributes with their values in double or single quotes or
// bare, blanks between them, "></file>". On Read, Attrs holds its attributes
// (views of Text) and At lies past it. CutShort: Text ends inside it.
// Foreign: anything that form does not have, which the general tag reader
// is left to read (and to log).
TRecordText ReadWrittenRecord(std::string_view Text, std::size_t& At,
                              std::vector<TStoredAttr>& Attrs) {
    constexpr std::string_view Open = "<file";
    constexpr std::string_view Close = "</file>";
    constexpr std::size_t LongestName = 16;
    Attrs.clear();
    std::size_t I = At;
    if (Text.size() - I < Open.size() + 1)
        return TRecordText::CutShort;
    if (Text.substr(I, Open.size()) != Open)
        return TRecordText::Foreign;
    I += Open.size();
    if (!IsListBlank(Text[I]) && Text[I] != '>')
        return TRecordText::Foreign;
    const auto& Known = FileAttrs();
    for (;;) {
        if (I >= Text.size())
            return TRecordText::CutShort;
        if (IsListBlank(Text[I])) {
            ++I;
            continue;
        }
        if (Text[I] == '>')
            break;
        const std::size_t NameStart = I;
        while (I < Text.size() && IsNameLetter(Text[I]))
            ++I;
        if (I >= Text.size())
            return TRecordText::CutShort;
        if (I == NameStart || Text[I] != '=' || I - NameStart > LongestName)
            return TRecordText::Foreign;
        char Name[LongestName];
        for (std::size_t N = NameStart; N < I; ++N)
            Name[N - NameStart] =
                Text[N] >= 'A' && Text[N] <= 'Z' ? static_cast<char>(Text[N] - 'A' + 'a') : Text[N];
        const auto Found = Known.find(std::string_view(Name, I - NameStart));
        if (Found == Known.end())
            return TRecordText::Foreign;
        if (++I >= Text.size())
            return TRecordText::CutShort;
        char Quote = '\0';
        std::string_view Value;
        if (Text[I] == '"' || Text[I] == '\'') {
            Quote = Text[I++];
            const std::size_t End = Text.find(Quote, I);
            if (End == std::string_view::npos)
                return TRecordText::CutShort;
            Value = Text.substr(I, End - I);
            if (std::any_of(Value.begin(), Value.end(),
                            [](char C) { return static_cast<unsigned char>(C) < 32; }))
                return TRecordText::Foreign;
            I = End + 1;
            if (I >= Text.size())
                return TRecordText::CutShort;
            if (Text[I] != ' ' && Text[I] != '\r' && Text[I] != '\n' && Text[I] != '>')
                return TRecordText::Foreign;
        } else {
            const std::size_t Start = I;
            while (I < Text.size() && static_cast<unsigned char>(Text[I]) > 32 && Text[I] != '>')
                ++I;
            if (I >= Text.size())
                return TRecordText::CutShort;
            if (I == Start)
                return TRecordText::Foreign;
            Value = Text.substr(Start, I - Start);
        }
        Attrs.push_back({Found->second, Quote, Value});
    }
    ++I;
    if (Text.size() - I < Close.size())
        return TRecordText::CutShort;
    if (Text.substr(I, Close.size()) != Close)
        return TRecordText::Foreign;
    At = I + Close.size();
    return TRecordText::Read;
}

// Hands the attributes of every record of the list file to Take, in order,
// reading the file in pieces; false as soon as the file departs from the
// written form or Take answers false.
template <class Taker> bool ForEachWrittenRecord(const std::string& FileName, Taker&& Take) {
    constexpr std::size_t Piece = 1 << 18;
    std::ifstream File(FileName, std::ios::binary);
    if (!File)
        return false;
    std::string Buffer;
    std::size_t At = 0;
    bool End = false;
    std::vector<TStoredAttr> Attrs;
    const auto ReadMore = [&] {
        Buffer.erase(0, At);
        At = 0;
        const std::size_t Had = Buffer.size();
        Buffer.resize(Had + Piece);
        File.read(Buffer.data() + Had, static_cast<std::streamsize>(Piece));
        const auto Got = static_cast<std::size_t>(File.gcount());
        Buffer.resize(Had + Got);
        End = Got < Piece;
        return Got > 0;
    };
    for (;;) {
        while (At < Buffer.size() && IsListBlank(Buffer[At]))
            ++At;
        if (At == Buffer.size()) {
            if (End || !ReadMore())
                return !File.bad();
            continue;
        }
        switch (ReadWrittenRecord(Buffer, At, Attrs)) {
        case TRecordText::Read:
            if (!Take(std::as_const(Attrs)))
                return false;
            break;
        case TRecordText::CutShort:
            if (End || !ReadMore())
                return false;
            break;
        case TRecordText::Foreign:
            return false;
        }
    }
}

} // namespace

// ---------------------------------------------------------------- loading

void TDiskFileList::LoadFromFile(const std::string& FileName, TFileListEvent OnLoaded) {
    const std::string DataFile = platform::WithExtension(FileName, ".dat");
    if (!IsFile(DataFile)) {
        if (IsFile(FileName)) {
            ReadOldFile(FileName);
        }
        if (OnLoaded) {
            OnLoaded(this);
        }
        return;
    }
    GetLog().Add("Read filelist: " + DataFile);
    StopReader();
    std::error_code Error;
    const auto Bytes = std::filesystem::file_size(DataFile, Error);
    if (!Error) {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FRecords.Count() == 0) {
            // A record takes some 300 bytes of the file, rarely less.
            MakeIndexes(static_cast<int>(std::min<std::uintmax_t>(Bytes / 300, 10'000'000)));
        }
    }
    FOnLoaded = std::move(OnLoaded);
    const std::uint64_t RunId = ++FRunId;
    auto OnTag = [this](TTag& Tag) { ReadTag(Tag); };
    if (!FOnLoaded || !FPostToMain) {
        if (!ReadWrittenForm(DataFile)) {
            TReadListThread(DataFile, OnTag, nullptr).Execute();
        }
        if (FOnLoaded) {
            FOnLoaded(this);
        }
        return;
    }
    auto OnEnd = [Post = FPostToMain, Alive = std::weak_ptr<TDiskFileList*>(FAlive), RunId] {
        Post([Alive, RunId] {
            if (const auto List = Alive.lock()) {
                (*List)->FinishLoad(RunId);
            }
        });
    };
    FLoadPending = true;
    FReader = std::make_unique<TReadListThread>(DataFile, OnTag, OnEnd);
    FReader->Start();
}

bool TDiskFileList::ReadsToEnd(const std::string& FileName) {
    const std::string DataFile = platform::WithExtension(FileName, ".dat");
    std::ifstream File(DataFile, std::ios::binary);
    if (!File)
        return !IsFile(DataFile);
    constexpr std::string_view RecordEnd = "</file>";
    constexpr std::streamoff TailSize = 256;
    File.seekg(0, std::ios::end);
    const std::streamoff Size = File.tellg();
    const std::streamoff From = std::max<std::streamoff>(0, Size - TailSize);
    File.seekg(From);
    std::string Tail(static_cast<std::size_t>(Size - From), '\0');
    File.read(Tail.data(), static_cast<std::streamsize>(Tail.size()));
    if (!File)
        return false;
    const std::size_t Last = Tail.find_last_not_of(" \t\r\n");
    // A list without records is written empty.
    if (Last == std::string::npos)
        return From == 0;
    return std::string_view(Tail).substr(0, Last + 1).ends_with(RecordEnd);
}

void TDiskFileList::StopReader() {
    if (FReader) {
        FReader->Terminate();
        FReader->WaitFor();
        FReader.reset();
    }
    FLoadPending = false;
}

void TDiskFileList::FinishLoad(std::uint64_t RunId) {
    if (RunId != FRunId || !FLoadPending) {
        return;
    }
    FLoadPending = false;
    if (FReader) {
        FReader->WaitFor();
        FReader.reset();
    }
    // The handler may free the list: nothing of it is touched afterwards.
    const TFileListEvent OnLoaded = FOnLoaded;
    if (OnLoaded) {
        OnLoaded(this);
    }
}

void TDiskFileList::WaitForLoad() {
    if (FReader) {
        FReader->WaitFor();
        FinishLoad(FRunId);
    }
}

// A record takes one destination: the last of its values that lies inside
// the site folder. The first record read into an empty list decides whether
// the destinations are absolute paths, from that value alone: a value that
// is refused decides nothing, so no earlier value is read in another way
// than the one it was accepted in.
void TDiskFileList::ApplyDestination(TFileRecord& Record, const std::vector<std::string>& Values,
                                     bool FirstRecord) {
    const std::string& Folder = RootFolder().empty() ? SiteFolder() : RootFolder();
    const std::string* Chosen = nullptr;
    bool ChosenAbsolute = AbsolutePaths();
    for (const std::string& Value : Values) {
        const bool Absolute =
            FirstRecord ? Value.compare(0, Folder.size(), Folder) == 0 : AbsolutePaths();
        if (DestinationInsideSiteAs(Value, Absolute)) {
            Chosen = &Value;
            ChosenAbsolute = Absolute;
        } else {
            GetLog().Add("FileList.EVTagDone: Destination outside the site folder: " + Value);
        }
    }
    if (Chosen == nullptr) {
        // The file a refused destination names is not the site's.
        if (!Values.empty()) {
            Record.FileOnDisk = false;
        }
        return;
    }
    if (FirstRecord) {
        SetAbsolutePaths(ChosenAbsolute);
    }
    Record.Destination = *Chosen;
}

// Runs on the reader's thread.
void TDiskFileList::ReadTag(TTag& Tag) {
    if (Tag.Name() != "file") {
        return;
    }
    bool FirstRecord = false;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FirstRecord = FRecords.Count() == 0;
    }
    TFileRecord Record;
    Record.FileOnDisk = true;
    std::vector<std::string> Destinations;
    const auto& Attrs = FileAttrs();
    for (const auto& Attr : Tag.List()) {
        const auto Found = Attrs.find(Attr->Name());
        if (Found == Attrs.end()) {
            GetLog().Add("ReadFile: Unknown attr: " + Attr->Name());
            continue;
        }
        try {
            ReadFileAttr(Found->second, TStoredValue(Attr->Value()), Attr->QuoteChar(), Record,
                         Destinations);
        } catch (const std::exception& Error) {
            GetLog().Add(std::string("FileList.EVTagDone: ") + Error.what());
        }
    }
    ApplyDestination(Record, Destinations, FirstRecord);
    AddRecord(std::move(Record));
}

// A list in the form SaveToFile writes (nearly every list) is read without
// the general tag reader, with the same result: the file is looked through
// once to make sure that every record is in that form and every value reads
// (the general reader logs and skips what does not), then read.
bool TDiskFileList::ReadWrittenForm(const std::string& DataFile) {
    TFileRecord Scratch;
    std::vector<std::string> Ignored;
    const bool Written = ForEachWrittenRecord(DataFile, [&](const std::vector<TStoredAttr>& Attrs) {
        for (const TStoredAttr& A : Attrs) {
            if (!MayFailToRead(A.Attr))
                continue;
            try {
                ReadFileAttr(A.Attr, TStoredValue(A.Value), A.Quote, Scratch, Ignored);
            } catch (const std::exception&) {
                return false;
            }
        }
        return true;
    });
    if (!Written)
        return false;
    const bool Read = ForEachWrittenRecord(DataFile, [&](const std::vector<TStoredAttr>& Attrs) {
        bool FirstRecord = false;
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FirstRecord = FRecords.Count() == 0;
        }
        TFileRecord Record;
        Record.FileOnDisk = true;
        std::vector<std::string> Destinations;
        for (const TStoredAttr& A : Attrs)
            ReadFileAttr(A.Attr, TStoredValue(A.Value), A.Quote, Record, Destinations);
        ApplyDestination(Record, Destinations, FirstRecord);
        AddRecord(std::move(Record));
        return true;
    });
    if (!Read)
        GetLog().Add("Read filelist: " + DataFile + ": the file changed while it was read");
    return true;
}

// ---------------------------------------------------------------- older format

namespace {

// The keys of "FileList.cfg" besides "URL".
const std::unordered_map<std::string_view, TFileAttr>& OldFileKeys() {
    static const std::unordered_map<std::string_view, TFileAttr> Keys = {
        {"DESTINATION", TFileAttr::Destination},   {"STATUS", TFileAttr::Status},
        {"RETRIES", TFileAttr::Retries},           {"LEVEL", TFileAttr::Level},
        {"SERVERHOPS", TFileAttr::ServerHops},     {"SUBSERVERLEVEL", TFileAttr::SubServerLevel},
        {"FILESIZE", TFileAttr::FileSize},         {"STATUSCODE", TFileAttr::StatusCode},
        {"REFERER", TFileAttr::Referer},           {"FILEDATE", TFileAttr::FileDate},
        {"FILEDATE2", TFileAttr::FileDate2},       {"FILETYPE", TFileAttr::FileType},
        {"REASONPHRASE", TFileAttr::ReasonPhrase},
    };
    return Keys;
}

} // namespace

void TDiskFileList::ReadOldFile(const std::string& FileName) {
    std::ifstream File(FileName, std::ios::binary);
    if (!File) {
        throw EFileListError("Error in file: " + FileName);
    }
    const auto& Keys = OldFileKeys();
    std::optional<TFileRecord> Record;
    std::string Line;
    while (std::getline(File, Line)) {
        if (!Line.empty() && Line.back() == '\r') {
            Line.pop_back();
        }
        const auto Equals = Line.find('=');
        if (Equals == std::string::npos) {
            throw EFileListError("Error in file: " + FileName);
        }
        const std::string Key = platform::AsciiUpperCase(std::string_view(Line).substr(0, Equals));
        std::string Value = Line.substr(Equals + 1);
        if (Key == "URL") {
            if (Record) {
                AddRecord(std::move(*Record));
            }
            Record.emplace();
            Record->URL = std::move(Value);
            continue;
        }
        const auto Found = Keys.find(Key);
        // A key before the first address has no record to go to.
        if (Found == Keys.end() || !Record) {
            throw EFileListError("Error in file: " + FileName);
        }
        try {
            switch (Found->second) {
            case TFileAttr::Destination: {
                std::string Stored = StoredDestinationOf(Value);
                if (DestinationInsideSite(Stored)) {
                    Record->Destination = std::move(Stored);
                } else {
                    GetLog().Add("ReadFile: Destination outside the site folder: " + Value);
                }
                break;
            }
            case TFileAttr::Status:
                Record->Status = StoredState(StrToInt(Value));
                break;
            case TFileAttr::FileSize:
                Record->FileSize = ReadSize(Value);
                break;
            case TFileAttr::FileDate:
                Record->FileDate = ReadDate(std::move(Value));
                break;
            case TFileAttr::FileDate2:
                Record->FileDate = CompactStrToDateTime(Value);
                break;
            case TFileAttr::FileType:
                Record->FileType = std::move(Value);
                break;
            case TFileAttr::ReasonPhrase:
                Record->ReasonPhrase = std::move(Value);
                break;
            default:
                (*Record).*IntegerField(Found->second) = StrToInt(Value);
                break;
            }
        } catch (const Exception&) {
            throw EFileListError("Error in file: " + FileName);
        }
    }
    if (Record) {
        AddRecord(std::move(*Record));
    }
}
