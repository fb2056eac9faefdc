/*
 * Works out which main window actions are enabled, checked or shown, purely from the facts in the
 * input. The rules for the node and the site come first, and the ShowAll override comes last so
 * that it can overrule them.
 */
#include "ui/main/ActionStates.h"

TActionStates ComputeActionStates(const TActionInputs& In) {
    TActionStates S;
    const bool Idle = In.HasSite && !In.Running;
    const bool Category = In.NodeKind == TNodeKind::Category;
    // A category below the root can be started without a site: with HasSite false, Go is true
    // while Preferences stays false. A category without a parent gets Delete but not Go.
    S.Go = In.HasNode && (Idle || (Category && In.NodeHasParent));
    S.Preferences = S.ReParse = S.Repair = Idle;
    S.Delete = Idle || (In.HasNode && Category);
    const bool Done = In.HasSite && In.HasLog && !In.Running;
    S.BrowseVisible = Done && In.RootFileExists;
    S.Explore = S.WhatsNew = Done;
    S.ViewReport = Done && In.ReportExists;
    // NextAction defaults to Strip, so without this test StripChecked would be set when there is
    // no site.
    if (In.HasSite) {
        const TSiteAction Next = In.NextAction;
        S.Strip = In.Actions.Has(TSiteAction::Strip) && !In.Running;
        S.StripChecked = Next == TSiteAction::Strip;
        S.Update = In.HasLog && In.Actions.Has(TSiteAction::Update) && !In.Running;
        S.UpdateChecked = Next == TSiteAction::Update;
        S.None = In.Actions.Has(TSiteAction::None) && !In.Running;
        S.NoneChecked = Next == TSiteAction::None;
        S.Continue = (In.Actions.Has(TSiteAction::ContinueStrip) ||
                      In.Actions.Has(TSiteAction::ContinueUpdate)) &&
                     !In.Running;
        S.ContinueChecked =
            Next == TSiteAction::ContinueStrip || Next == TSiteAction::ContinueUpdate;
        S.Pause = In.Running;
        switch (Next) {
        case TSiteAction::Strip:
            S.GoCaption = "Download";
            break;
        case TSiteAction::Update:
            S.GoCaption = "Update";
            break;
        case TSiteAction::ContinueStrip:
        case TSiteAction::ContinueUpdate:
            S.GoCaption = "Resume";
            break;
        case TSiteAction::None:
            break;
        }
    }
    S.PauseAll = In.EngineBusy;
    S.Disconnect = true;
    S.DisconnectChecked = In.DisconnectWhenDone;
    // Go, None, ViewReport, Delete and the checked marks are not forced; they keep the values
    // computed above.
    if (In.ShowAll) {
        S.Strip = S.Update = S.Continue = S.Pause = S.PauseAll = S.Disconnect = true;
        S.BrowseVisible = S.Explore = S.WhatsNew = true;
    }
    return S;
}
