#include "sites/Schedule.h"

#include "foundation/StringUtil.h"
#include "foundation/TagModel.h"
#include "foundation/UrlEscape.h"
#include "foundation/Variables.h"
#include "sites/StoredValue.h"

#include <string_view>
#include <utility>

namespace {

void AppendNumber(std::string& Text, std::string_view Name, std::int32_t Value) {
    Text += Name;
    Text += '=';
    Text += std::to_string(Value);
}

} // namespace

void TSchedule::ReadTag(const TTag& Tag) {
    Days = TDaySet();
    for (const auto& Attr : Tag.List()) {
        const std::string& AttrName = Attr->Name();
        const std::string Value = StoredValue(*Attr);
        if (AttrName == "refno")
            RefNo = StrToInt(Value);
        else if (AttrName == "date")
            Date = StrToInt(Value);
        else if (AttrName == "everyfinish")
            EveryFinish = StrToInt(Value);
        else if (AttrName == "everystart")
            EveryStart = StrToInt(Value);
        else if (AttrName == "everytime")
            EveryTime = StrToInt(Value);
        else if (AttrName == "attime")
            AtTime = StrToInt(Value);
        else if (AttrName == "datewhen")
            DateWhen = static_cast<std::uint8_t>(StrToInt(Value));
        else if (AttrName == "timewhen")
            TimeWhen = static_cast<std::uint8_t>(StrToInt(Value));
        else if (AttrName == "name")
            Name = XMLDecode(Value);
        else if (AttrName == "icon")
            Icon = Value;
        else if (AttrName == "manual")
            Manual = Attr->Value().AsBoolean();
        else if (AttrName == "day")
            Days.Include(StrToInt(Value));
        else
            throw EScheduleError("Unknown Attr in Schedule tag: " + AttrName);
    }
}

void TSchedule::WriteTag(std::string& Text) const {
    Text += "<schedule ";
    AppendNumber(Text, "refno", RefNo);
    AppendQuotedValue(Text, "name", XMLEncode(Name));
    AppendQuotedValue(Text, "icon", Icon);
    Text += ' ';
    if (Manual)
        Text += "manual=true ";
    AppendNumber(Text, "datewhen", DateWhen);
    Text += ' ';
    for (int Day = 0; Day < TDaySet::Size; ++Day) {
        if (Days.Has(Day)) {
            AppendNumber(Text, "day", Day);
            Text += ' ';
        }
    }
    const std::pair<std::string_view, std::int32_t> Times[] = {
        {"date", Date},           {"timewhen", TimeWhen},     {"attime", AtTime},
        {"everytime", EveryTime}, {"everystart", EveryStart}, {"everyfinish", EveryFinish}};
    for (const auto& [Attribute, Number] : Times) {
        if (Attribute != "date")
            Text += ' ';
        AppendNumber(Text, Attribute, Number);
    }
    Text += "></schedule>\r\n";
}
