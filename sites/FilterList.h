#pragma once

#include "foundation/Classes2.h"
#include "sites/FilterExpression.h"
#include "sites/FilterItem.h"

#include <cstdint>
#include <string>
#include <string_view>

class TLog;
class TTag;

// A site's URL filters: items that decide, file by file, whether an address
// is wanted. The items are folded in their order, or, with advanced
// filtering, combined by the expression over their numbers.
//
// Use by the HTTP file client, which asks about every file of a site run:
//  - Before the request: EvaluateAddress(URL). False means the file is not
//    wanted whatever the server would answer (it ends as FilteredOut without
//    a request); True and Unknown mean the request goes out.
//  - At the response header's end, when the header passed the client's own
//    tests (not modified, size limits, file type): Evaluate(URL, the
//    Content-Type as sent, the content length div 1024) on every list that
//    has items, whatever NeedsResponse says; false ends it as FilteredOut.
// Address-only lists therefore apply before any byte is fetched, and lists
// on the type or size apply once these are known. The list is prepared once
// when its site starts a run (the site's PrepareFilters, which reports a
// broken expression there); the client itself never prepares.
//
// Not thread-safe: evaluated and edited on the main thread.
class TFilterList : public TObjectList<TFilterItem> {
public:
    bool AdvancedFiltering() const { return FAdvancedFiltering; }
    void SetAdvancedFiltering(bool Value) { FAdvancedFiltering = Value; }
    const std::string& AdvancedExpression() const { return FAdvancedExpression; }
    void SetAdvancedExpression(std::string Value) { FAdvancedExpression = std::move(Value); }

    // Some item, whatever its edit state, tests the MIME type or the size,
    // so the list may only decide once the server's answer is known.
    // Computed from the items, so it can never be stale.
    bool NeedsResponse() const;

    // The compiled expression, empty until Prepare compiled one.
    const TEvalList& Postfix() const { return FPostfix; }

    // Compiles the advanced expression when advanced filtering is on and the
    // expression is not empty; the code is emptied first in every case.
    // Raises EExpressionError; the code is then empty, and the list wants
    // nothing under advanced filtering until the expression is mended.
    void Prepare();

    // True when the file is wanted; Size in kilobytes. An empty list wants
    // every file. With advanced filtering, an expression that names an item
    // that no longer exists gives false.
    bool Evaluate(std::string_view URL, std::string_view MimeType, std::int64_t Size) const;

    // The item that settled Evaluate's answer, as its position among the
    // active items (from 0): the last one whose test changed the answer, the
    // first item always counting as one. -1 when no item did: an empty list,
    // advanced filtering, or an answer that no item changed (no Include
    // rule matched).
    int DecidingItem(std::string_view URL, std::string_view MimeType, std::int64_t Size) const;

    // The answer from the address alone, before the server answered: True or
    // False when the type and size cannot change it, Unknown otherwise.
    TFilterTruth EvaluateAddress(std::string_view URL) const;

    // Appends an item read from a "filteritem" tag: Kind, Field, Match and
    // Value are looked up by name; a value that matches no name exactly
    // gives the first one. A double-quoted Value carries the backslash
    // escape (see WriteItems).
    void ReadItemTag(const TTag& Tag);

    // Appends one line per item, in order:
    //   <FilterItem Kind=Include Field=Extension Match=Equal Value='gif'></FilterItem>
    // and CR LF. A value holding a single quote cannot stand between single
    // quotes; it is written between double quotes with the backslash escape,
    // which ReadItemTag undoes, so every value reads back (the quoting of
    // every value of the site's stored text, sites/StoredValue.h).
    void WriteItems(std::string& Text) const;

private:
    TFilterTruth Decide(std::string_view URL, const TFilterResponse* Response,
                        int* Decider = nullptr) const;

    bool FAdvancedFiltering = false;
    std::string FAdvancedExpression;
    TEvalList FPostfix;
};

// The trace of compiled filter expressions, created on first use and shared
// by every filter list: "filterlog.log" in DataFolder. While DataFolder is
// not set it has no file and writes nothing.
TLog& GetFilterLog();
