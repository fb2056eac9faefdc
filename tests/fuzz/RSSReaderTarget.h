#pragma once

#include "foundation/Exception.h"
#include "sites/RSSData.h"

#include <array>
#include <string>
#include <string_view>

namespace testsupport {

namespace rssfuzz {

// Adds a line to Problem when the two values differ.
template <typename T>
void Compare(std::string& Problem, const char* Field, const T& Read, const T& Back) {
    if (Problem.empty() && !(Read == Back)) {
        Problem = std::string("changed by writing and reading back: ") + Field;
    }
}

// Every field the file keeps, as read against as read back from what the
// writer made of it. Docs, Generator and LastBuildDate are not kept (the
// writer puts its own in), an empty language is not written, and an item
// without a date gets one when it is read.
inline std::string CompareChannels(const TRSSData& A, const TRSSData& B) {
    std::string P;
    Compare(P, "Title", A.Title, B.Title);
    Compare(P, "Link", A.Link, B.Link);
    Compare(P, "Description", A.Description, B.Description);
    Compare(P, "Language", A.Language.empty() ? std::string("en") : A.Language, B.Language);
    Compare(P, "Copyright", A.Copyright, B.Copyright);
    Compare(P, "ManagingEditor", A.ManagingEditor, B.ManagingEditor);
    Compare(P, "WebMaster", A.WebMaster, B.WebMaster);
    Compare(P, "PubDate", A.PubDate, B.PubDate);
    Compare(P, "Category", A.Category, B.Category);
    Compare(P, "CategoryDomain", A.CategoryDomain, B.CategoryDomain);
    Compare(P, "Rating", A.Rating, B.Rating);
    Compare(P, "TTL", A.TTL, B.TTL);
    Compare(P, "CloudDomain", A.CloudDomain, B.CloudDomain);
    Compare(P, "CloudPort", A.CloudPort, B.CloudPort);
    Compare(P, "CloudPath", A.CloudPath, B.CloudPath);
    Compare(P, "CloudRegisterProcedure", A.CloudRegisterProcedure, B.CloudRegisterProcedure);
    Compare(P, "CloudProtocol", A.CloudProtocol, B.CloudProtocol);
    Compare(P, "ImageURL", A.ImageURL, B.ImageURL);
    Compare(P, "ImageTitle", A.ImageTitle, B.ImageTitle);
    Compare(P, "ImageLink", A.ImageLink, B.ImageLink);
    Compare(P, "ImageDescription", A.ImageDescription, B.ImageDescription);
    Compare(P, "ImageWidth", A.ImageWidth, B.ImageWidth);
    Compare(P, "ImageHeight", A.ImageHeight, B.ImageHeight);
    Compare(P, "TextInputTitle", A.TextInputTitle, B.TextInputTitle);
    Compare(P, "TextInputDescription", A.TextInputDescription, B.TextInputDescription);
    Compare(P, "TextInputName", A.TextInputName, B.TextInputName);
    Compare(P, "TextInputLink", A.TextInputLink, B.TextInputLink);
    Compare(P, "Generator", A.GeneratorText, B.Generator);
    for (int Hour = 1; Hour <= 24; ++Hour) {
        Compare(P, "SkipHour", A.SkipHour(Hour), B.SkipHour(Hour));
    }
    for (int Day = 0; Day < 7; ++Day) {
        Compare(P, "SkipDay", A.SkipDay(Day), B.SkipDay(Day));
    }
    Compare(P, "Count", A.Count(), B.Count());
    for (int I = 0; P.empty() && I < A.Count(); ++I) {
        const TRSSItem& X = *A.Items(I);
        const TRSSItem& Y = *B.Items(I);
        Compare(P, "item Title", X.Title, Y.Title);
        Compare(P, "item Link", X.Link, Y.Link);
        Compare(P, "item Description", X.Description, Y.Description);
        Compare(P, "item Author", X.Author, Y.Author);
        Compare(P, "item Category", X.Category, Y.Category);
        Compare(P, "item CategoryDomain", X.CategoryDomain, Y.CategoryDomain);
        Compare(P, "item Comments", X.Comments, Y.Comments);
        Compare(P, "item EnclosureURL", X.EnclosureURL, Y.EnclosureURL);
        Compare(P, "item EnclosureType", X.EnclosureType, Y.EnclosureType);
        Compare(P, "item EnclosureLength", X.EnclosureLength, Y.EnclosureLength);
        Compare(P, "item GUID", X.GUID, Y.GUID);
        Compare(P, "item IsPermaLink", X.IsPermaLink, Y.IsPermaLink);
        if (X.PubDate() != 0) {
            Compare(P, "item PubDate", X.PubDate(), Y.PubDate());
            Compare(P, "item ItemID", X.ItemID(), Y.ItemID());
        }
        Compare(P, "item SourceURL", X.SourceURL, Y.SourceURL);
        Compare(P, "item Source", X.Source, Y.Source);
        Compare(P, "item VersionGTEQ", X.VersionGTEQ, Y.VersionGTEQ);
        Compare(P, "item VersionLT", X.VersionLT, Y.VersionLT);
        Compare(P, "item Expires", X.Expires, Y.Expires);
        Compare(P, "item Products", X.Products, Y.Products);
        Compare(P, "item Appends", X.Appends.Count(), Y.Appends.Count());
        for (int F = 0; P.empty() && F < X.Appends.Count(); ++F) {
            Compare(P, "append Text", X.Appends.Items(F)->Text, Y.Appends.Items(F)->Text);
            Compare(P, "append Products", X.Appends.Items(F)->Products,
                    Y.Appends.Items(F)->Products);
        }
    }
    return P;
}

// The reader's refusals: its own texts and the conversion errors of numbers
// and dates.
inline bool KnownError(const std::string& Message) {
    static const std::array<std::string_view, 8> Texts = {"Error in file format",
                                                          "Too many items in feed",
                                                          "Feed too large",
                                                          "Unknown Append Products parameter: ",
                                                          "Error in date format",
                                                          "Invalid argument to date encode",
                                                          "Invalid argument to time encode",
                                                          "'"};
    for (const std::string_view Text : Texts) {
        if (Message.starts_with(Text)) {
            return Text != "'" || Message.ends_with("' is not a valid integer value");
        }
    }
    return false;
}

} // namespace rssfuzz

// Fuzz entry point of the feed reader: reads `data` as a feed, once as it
// comes and once keeping items in date order and the channel date at the
// newest item. Whatever the input, reading either ends with one of the
// reader's errors or a complete channel of no more items than the input
// could hold; a feed that was read is written and read back, and every
// field the file keeps must come back unchanged. Returns what broke, or an
// empty text.
inline std::string FuzzRSSReader(std::string_view data) {
    TRSSData Sorted;
    Sorted.SortByDate = true;
    Sorted.SetKeepNewestDate(true);
    try {
        Sorted.LoadFromText(data, false);
    } catch (const Exception& Error) {
        if (!rssfuzz::KnownError(Error.Message())) {
            return "unknown error text: " + Error.Message();
        }
    }
    if (Sorted.Count() > MaxRSSItems) {
        return std::to_string(Sorted.Count()) + " items";
    }

    TRSSData Read;
    try {
        Read.LoadFromText(data, false);
    } catch (const Exception& Error) {
        if (!rssfuzz::KnownError(Error.Message())) {
            return "unknown error text: " + Error.Message();
        }
        return {};
    }
    if (Read.State() != 8) {
        return "read without an error but not complete";
    }
    // "<item/>" is the shortest item.
    if (static_cast<std::size_t>(Read.Count()) * 7 > data.size()) {
        return std::to_string(Read.Count()) + " items from " + std::to_string(data.size()) +
               " bytes";
    }
    Read.WriteTargeting = true;
    TRSSData Back;
    try {
        Back.LoadFromText(Read.SaveToText(), false);
    } catch (const Exception& Error) {
        return "the written feed does not read: " + Error.Message();
    }
    return rssfuzz::CompareChannels(Read, Back);
}

} // namespace testsupport
