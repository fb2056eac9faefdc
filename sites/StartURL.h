#pragma once

#include "foundation/Classes2.h"

#include <string>
#include <string_view>

class TSite;
class TStartURLList;
class TWebAction;

// One address a site starts its download from. It may carry form data to
// post, may be the site's login address, and may name the web action that
// fills a form on the page fetched from it.
class TStartURL {
public:
    explicit TStartURL(TStartURLList* Owner) : FOwner(Owner) {}
    TStartURL(const TStartURL&) = delete;
    TStartURL& operator=(const TStartURL&) = delete;

    TStartURLList* Owner() const { return FOwner; }

    // The setters raise the owning site's change event.
    const std::string& URL() const { return FURL; }
    void SetURL(std::string Value);
    // Form data to post; empty for a GET.
    const std::string& PostData() const { return FPostData; }
    void SetPostData(std::string Value);
    bool IsLoginURL() const { return FIsLoginURL; }
    void SetIsLoginURL(bool Value);

    // Display name of the web action to apply to the page; empty for none.
    // Set directly: no change event.
    std::string WebActionName;

    // The owning site's web action of that display name (the last one when
    // several have it); null when WebActionName is empty, no action has it,
    // or the address belongs to no site.
    TWebAction* GetWebAction() const;
    // WebActionName := the action's display name, empty for null.
    void SetWebAction(const TWebAction* Action);

    // One attribute of the site tag, its value already read from the tag:
    // true when it is one of the address's (url, postdata, isloginurl,
    // webactionname).
    bool ReadAttribute(std::string_view Name, const std::string& Value);
    // Appends " url=" and the address; " postdata=" and the post data when
    // there is any; " isloginurl=Yes" when set; " webactionname=" and the
    // name when set. The post data is written protected for the current
    // user (it is a form's submission and holds what was typed into it,
    // a login's password most of all); a clear value from older files is
    // still read.
    void WriteAttributes(std::string& Text) const;
    std::string GetAttributesText() const;

private:
    void Changed();

    TStartURLList* FOwner;
    std::string FURL;
    std::string FPostData;
    // The stored text of post data that could not be turned back when read:
    // written back as it was until new post data is set.
    std::string FKeptPostData;
    bool FIsLoginURL = false;
};

// The start addresses of a site, in order; owns them.
class TStartURLList {
public:
    // Owner may be null: the list then belongs to no site.
    explicit TStartURLList(TSite* Owner) : FOwner(Owner) {}
    TStartURLList(const TStartURLList&) = delete;
    TStartURLList& operator=(const TStartURLList&) = delete;

    TSite* Owner() const { return FOwner; }

    // Appends a new empty start address.
    TStartURL* Add();
    void Clear() { FItems.Clear(); }
    int Count() const { return FItems.Count(); }
    TStartURL* Items(int Index) const { return FItems.Items(Index); }

    // url appends a new start address, which reads it; any other name goes
    // to the last start address. False when the list is empty or the address
    // does not read that name.
    bool ReadAttribute(std::string_view Name, const std::string& Value);
    // The attributes of every start address in order.
    std::string GetAttributesText() const;
    void WriteAttributes(std::string& Text) const;

    // Raises the owning site's change event.
    void Changed();

private:
    // A site read anew hands its list over to the record it was read for.
    friend class TSite;

    TSite* FOwner;
    TObjectList<TStartURL> FItems;
};
