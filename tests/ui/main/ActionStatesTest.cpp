/*
 * Feeds hand-built inputs to ComputeActionStates and compares the flags and caption it returns.
 * The first test walks a table of site nodes, all built by one helper so that a row differs from
 * its neighbour in few inputs. The second covers nodes without a site, then a busy engine and the
 * ShowAll switch with no node at all. Each result is computed from the inputs of its own case, so
 * rows can be added or reordered freely.
 */
#include "ui/main/ActionStates.h"

#include <gtest/gtest.h>

namespace {

using A = TSiteAction;

// The root file is present in every row, and the report exists exactly when the log does. Browse
// in the table is therefore decided by HasLog and Running, not by a missing file.
TActionInputs SiteInputs(bool Running, bool HasLog, TSiteActions Actions, A Next) {
    TActionInputs In;
    In.HasNode = true;
    In.NodeHasParent = true;
    In.NodeKind = TNodeKind::Site;
    In.HasSite = true;
    In.Running = Running;
    In.HasLog = HasLog;
    In.RootFileExists = true;
    In.ReportExists = HasLog;
    In.Actions = Actions;
    In.NextAction = Next;
    return In;
}

TEST(ActionStates, SiteRows) {
    // Rows with this list allow every action they test, so a button that is off there is off for
    // another reason: Update in the third row because there is no log, and all but Pause in the
    // fourth because the site is running.
    const TSiteActions All = {A::Strip, A::Update, A::ContinueStrip, A::None, A::ContinueUpdate};
    const struct {
        const char* Name;
        TActionInputs In;
        // Go, Preferences, Delete, Browse, Strip, Update, None, Continue, Pause
        std::array<bool, 9> Enabled;
        // Strip, Update, None, Continue checked
        std::array<bool, 4> Checked;
        // Follows the next action, not the enabled buttons: the third row expects "Update" while
        // its Update button is off, and both Continue actions give "Resume".
        const char* Caption;
    } Cases[] = {
        {"new site",
         SiteInputs(false, false, {A::Strip}, A::Strip),
         {true, true, true, false, true, false, false, false, false},
         {true, false, false, false},
         "Download"},
        {"downloaded, update next",
         SiteInputs(false, true, All, A::Update),
         {true, true, true, true, true, true, true, true, false},
         {false, true, false, false},
         "Update"},
        {"update allowed but never downloaded",
         SiteInputs(false, false, All, A::Update),
         {true, true, true, false, true, false, true, true, false},
         {false, true, false, false},
         "Update"},
        {"running",
         SiteInputs(true, true, All, A::ContinueUpdate),
         {false, false, false, false, false, false, false, false, true},
         {false, false, false, true},
         "Resume"},
        {"resume a full download",
         SiteInputs(false, true, {A::ContinueStrip}, A::ContinueStrip),
         {true, true, true, true, false, false, false, true, false},
         {false, false, false, true},
         "Resume"},
        {"nothing next",
         SiteInputs(false, true, {A::None}, A::None),
         {true, true, true, true, false, false, true, false, false},
         {false, false, true, false},
         ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TActionStates S = ComputeActionStates(Case.In);
        // The arrays are matched by position alone, so this order must stay that of the table's
        // Enabled column.
        EXPECT_EQ((std::array<bool, 9>{S.Go, S.Preferences, S.Delete, S.BrowseVisible, S.Strip,
                                       S.Update, S.None, S.Continue, S.Pause}),
                  Case.Enabled);
        EXPECT_EQ((std::array<bool, 4>{S.StripChecked, S.UpdateChecked, S.NoneChecked,
                                       S.ContinueChecked}),
                  Case.Checked);
        EXPECT_EQ(S.GoCaption, Case.Caption);
        // ReParse and Repair have no column of their own; they go with Preferences, which is off
        // only in the running row.
        EXPECT_EQ(S.ReParse, S.Preferences);
        EXPECT_EQ(S.Repair, S.Preferences);
        EXPECT_EQ(S.ViewReport, Case.In.HasLog && !Case.In.Running);
        // Without its page the report cannot be viewed.
        TActionInputs NoReport = Case.In;
        // A copy with just this flag cleared shows that the log alone is not enough, as in the
        // second row, where ViewReport was true a moment before.
        NoReport.ReportExists = false;
        EXPECT_FALSE(ComputeActionStates(NoReport).ViewReport);
    }
}

TEST(ActionStates, NodesWithoutSiteAndShowAll) {
    TActionInputs Root;
    Root.HasNode = true;
    Root.NodeKind = TNodeKind::Category;
    // Each input copies the one before and changes one field, so the parent alone turns Go on for
    // the category, and the kind alone turns Go and Delete off for the browse entry.
    TActionInputs Category = Root;
    Category.NodeHasParent = true;
    TActionInputs Browse = Category;
    Browse.NodeKind = TNodeKind::Browse;
    const struct {
        const char* Name;
        TActionInputs In;
        bool Go, Delete;
    } Cases[] = {{"root", Root, false, true},
                 {"category", Category, true, true},
                 {"browse entry", Browse, false, false},
                 {"nothing", TActionInputs{}, false, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TActionStates S = ComputeActionStates(Case.In);
        EXPECT_EQ(S.Go, Case.Go);
        EXPECT_EQ(S.Delete, Case.Delete);
        EXPECT_FALSE(S.Preferences || S.Strip || S.Update || S.Continue || S.None || S.Pause);
        EXPECT_FALSE(S.StripChecked || S.UpdateChecked || S.NoneChecked || S.ContinueChecked);
        EXPECT_TRUE(S.GoCaption.empty());
    }
    TActionInputs Busy;
    Busy.EngineBusy = true;
    Busy.DisconnectWhenDone = true;
    TActionStates S = ComputeActionStates(Busy);
    EXPECT_TRUE(S.PauseAll && S.Disconnect && S.DisconnectChecked);

    // Starting afresh clears EngineBusy, so PauseAll and Disconnect below are on because of
    // ShowAll alone.
    Busy = TActionInputs{};
    Busy.ShowAll = true;
    S = ComputeActionStates(Busy);
    EXPECT_TRUE(S.Strip && S.Update && S.Continue && S.Pause && S.PauseAll && S.Disconnect &&
                S.BrowseVisible && S.Explore && S.WhatsNew);
    // ShowAll does not reach these three, which stay off without a node.
    EXPECT_FALSE(S.Go || S.Preferences || S.None);
}

} // namespace
