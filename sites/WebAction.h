#pragma once

#include "foundation/Exception.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TFastStripParser;
class TFileList;

// An unknown web-action type, or a form filler whose lists went out of step.
class EWebActionError : public Exception {
public:
    using Exception::Exception;
};

// A step performed on a downloaded page, stored among the attributes of its
// site's tag. A site owns its actions (TWebActionList); a start address names
// the action that belongs to its page by the action's display name.
class TWebAction {
public:
    TWebAction() = default;
    virtual ~TWebAction() = default;
    TWebAction(const TWebAction&) = delete;
    TWebAction& operator=(const TWebAction&) = delete;

    std::string Name;
    std::int32_t RefNo = 0;
    // The page the action produces is not a start page.
    bool NotARootFile = false;

    // Name, or RefNo in decimal when Name is empty.
    std::string DisplayName() const;
    // The type name written in the site tag and given to CreateWebAction.
    virtual std::string_view ClassName() const { return "TWebAction"; }

    // One attribute of the site tag, its value already read from the tag
    // (StoredValue): true when it is one of the action's. The base reads
    // actionname, actionrefno and actionnotarootfile.
    virtual bool ReadAttribute(std::string_view AttrName, const std::string& Value);
    // Appends "webaction=" and the type name, then the action's attributes,
    // each after a blank (actionrefno is never written: an action without a
    // name reads back with its number as its name).
    virtual void WriteAttributes(std::string& Text) const;

    // Performs the action on the page of the record at Position of FileList,
    // which Rewriter read last (its page parser holds the page). The base
    // does nothing. Only the rewriter on the page parser runs web actions:
    // the older tag rewriter keeps no parsed page and has none.
    virtual void Apply(TFileList& FileList, int Position, TFastStripParser& Rewriter);
};

// Fills a form of the page with stored values and queues its submission.
class TWAFormFiller : public TWebAction {
public:
    // Field names and the values to put in, position by position.
    std::vector<std::string> Fields;
    std::vector<std::string> Values;
    // The form data is posted.
    bool Post = false;
    // The form's address, which finds the form when its fields do not.
    std::string URL;

    std::string_view ClassName() const override { return "TWAFormFiller"; }

    // Besides the base's: actionurl, actionpost, actionfield, and the value
    // of a field as actionkey (protected) or actionvalue (the older clear
    // form, still read).
    bool ReadAttribute(std::string_view AttrName, const std::string& Value) override;
    // Besides the base's: actionurl, actionpost when set, and per field its
    // name (actionfield, XML-encoded) and its value protected for the current
    // user (actionkey): the values are what the filler types, a password
    // most of all, and never stand in the file in the clear.
    void WriteAttributes(std::string& Text) const override;

    // Appends a pair; raises EWebActionError when the two lists were out of
    // step.
    void Add(const std::string& Field, const std::string& Value);
    // Empties the pairs, URL and Post.
    void Clear();
    // Takes the form from a request: with post data, URL is Address and the
    // pairs come from the post data; without, the pairs come from the query
    // of Address and URL is the part before its first "?". Names and values
    // are decoded (application/x-www-form-urlencoded), so they are not
    // encoded twice when the form is sent again.
    void SetFromURL(const std::string& Address, const std::string& PostData);

    // Finds the form on the page (the one holding every stored field name,
    // else the one whose action is URL), puts the stored values into its
    // fields that are not hidden, and hands its request (first submit button)
    // to Rewriter as a found start page with its post data. A form that
    // would send the values to another origin than the page's gets none: it
    // is logged and left. The forms of the page are collected for this call
    // only; later pages of the parser are not walked for forms.
    void Apply(TFileList& FileList, int Position, TFastStripParser& Rewriter) override;

private:
    // The stored text of each value (by position) that could not be turned
    // back when read: written back as it was while the value stays empty.
    std::map<std::size_t, std::string> FKeptValues;
};

// A new action of the type named TypeName; raises EWebActionError "Unknown
// WebAction type: " and the name for any type but "TWAFormFiller".
std::unique_ptr<TWebAction> CreateWebAction(std::string_view TypeName);
