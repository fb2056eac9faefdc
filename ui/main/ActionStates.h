#pragma once

#include "sites/SiteListNodes.h"
#include "sites/SiteTypes.h"

#include <optional>
#include <string>

// What the enabling rule of the main window's actions looks at.
struct TActionInputs {
    // Kind of the current tree node; None without one.
    TNodeKind NodeKind = TNodeKind::None;
    bool HasNode = false;
    // The node is a category below the root.
    bool NodeHasParent = false;
    // Facts of the current site (when there is one).
    bool HasSite = false;
    bool Running = false;
    // The site's data folder holds "Strip.log" (the site was downloaded).
    bool HasLog = false;
    bool RootFileExists = false;
    // The site's report page ("whatsnew.html" in its data folder) exists.
    bool ReportExists = false;
    TSiteActions Actions;
    TSiteAction NextAction = TSiteAction::Strip;
    // The engine has at least one run.
    bool EngineBusy = false;
    bool DisconnectWhenDone = false;
    // "Show all buttons" of the developer form.
    bool ShowAll = false;
};

// What the rule gives. Browse and explore are also shown or hidden by it.
struct TActionStates {
    bool Go = false;
    bool Preferences = false, ReParse = false, Repair = false, Delete = false;
    bool BrowseVisible = false, Explore = false, ViewReport = false, WhatsNew = false;
    bool Strip = false, StripChecked = false;
    bool Update = false, UpdateChecked = false;
    bool None = false, NoneChecked = false;
    bool Continue = false, ContinueChecked = false;
    bool Pause = false, PauseAll = false;
    bool Disconnect = true, DisconnectChecked = false;
    // The large download button's caption; empty leaves it as it is.
    std::string GoCaption;
};

TActionStates ComputeActionStates(const TActionInputs& In);
