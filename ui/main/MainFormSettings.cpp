/*
 * Carries the main window's layout settings and the site list between memory and disk. Loading
 * starts from default settings, lets stored values replace them and then applies them to the
 * window and the splitter; saving takes the tree width, geometry and state from the live widgets.
 * The WidthValues table drives both directions, so a stored name and its field stay paired.
 * Standard exceptions raised while a file is read or written end in a message box instead of
 * reaching the caller.
 */
#include "ui/main/MainForm.h"

#include "foundation/GlobalLocations.h"
#include "foundation/GlobalsRegistry.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "ui/controls/MessageBoxes.h"

#include <QByteArray>
#include <QSplitter>
#include <QTabWidget>

#include <filesystem>

namespace {

const char* const AppData = "AppData";
const char* const State = "State";

// The nine widths by their names in the options file and the key store.
struct TWidthValue {
    const char* Name;
    // A pointer to member lets one loop read or write every width; a new width needs only a row in
    // the table below.
    int TMainSettings::*Field;
};
const TWidthValue WidthValues[] = {
    {"NameWidth", &TMainSettings::NameWidth},
    {"URLWIdth", &TMainSettings::URLWIdth},
    {"FolderWidth", &TMainSettings::FolderWidth},
    {"ActionWidth", &TMainSettings::ActionWidth},
    {"LastUpdateWidth", &TMainSettings::LastUpdateWidth},
    {"SiteTreeWidth", &TMainSettings::SiteTreeWidth},
    {"FileNameWidth", &TMainSettings::FileNameWidth},
    {"FileAddresssWidth", &TMainSettings::FileAddresssWidth},
    {"FileFolderWidth", &TMainSettings::FileFolderWidth},
};

// The left part never gets narrower than this.
constexpr int MinTreeWidth = 50;

} // namespace

void TMainForm::LoadSettings() {
    FSettings = TMainSettings();
    std::error_code Ignored;
    // The error_code form does not throw: a check that fails counts as no file and leads to the
    // key store.
    if (std::filesystem::exists(::GlobalsFileName, Ignored)) {
        try {
            const platform::IniFile Ini(::GlobalsFileName);
            for (const TWidthValue& Value : WidthValues)
                FSettings.*Value.Field =
                    Ini.ReadInteger(AppData, Value.Name, FSettings.*Value.Field);
            // A stored 20 becomes 50, while a stored 180 stays as it is.
            FSettings.SiteTreeWidth = std::max(FSettings.SiteTreeWidth, MinTreeWidth);
            // Recorded separately, because after the read a default width and a stored one look
            // the same.
            FTreeWidthChosen = Ini.ValueExists(AppData, "SiteTreeWidth");
            const auto Restore = [&](const char* Name) {
                return QByteArray::fromBase64(
                    QByteArray::fromStdString(Ini.ReadString(State, Name, "")));
            };
            const QByteArray Geometry = Restore("Geometry");
            if (!Geometry.isEmpty())
                restoreGeometry(Geometry);
            const QByteArray WindowState = Restore("WindowState");
            if (!WindowState.isEmpty())
                restoreState(WindowState);
        } catch (const std::exception& Error) {
            FBoxes.Show({TMessageKind::Plain,
                         std::string("Error reading application settings: ") + Error.what()},
                        {});
        }
    } else {
        // The older key store; the first missing value ends the reading.
        platform::Registry Reg;
        if (Reg.OpenKeyReadOnly(kOptionsRegistryKey)) {
            try {
                for (const TWidthValue& Value : WidthValues) {
                    if (!Reg.ValueExists(Value.Name))
                        break;
                    // Widths read before a gap are kept; the ones after it stay at their defaults.
                    FSettings.*Value.Field = Reg.ReadInteger(Value.Name);
                }
            } catch (const std::exception&) {
                // A value of another type ends the reading the same way.
            }
        }
    }
    // With a splitter 800 wide and a tree of 200 the parts get 200 and 600. If the splitter is
    // narrower than the tree, the right part gets 1 instead of a negative size.
    FSplitter->setSizes(
        {FSettings.SiteTreeWidth, std::max(FSplitter->width() - FSettings.SiteTreeWidth, 1)});
    FitTreeToNames();
}

void TMainForm::SaveSettings() {
    try {
        platform::IniFile Ini(::GlobalsFileName);
        // Must come before the loop, which writes the field and not the widget's width.
        FSettings.SiteTreeWidth = FTreePages->width();
        for (const TWidthValue& Value : WidthValues)
            Ini.WriteInteger(AppData, Value.Name, FSettings.*Value.Field);
        Ini.WriteString(State, "Geometry", saveGeometry().toBase64().toStdString());
        Ini.WriteString(State, "WindowState", saveState().toBase64().toStdString());
        Ini.UpdateFile();
    } catch (const std::exception& Error) {
        FBoxes.Show(
            {TMessageKind::Plain, std::string("Error writeing application data: ") + Error.what()},
            {});
    }
}

// Returns true once the list is written. On failure it returns false at once and calls Answered,
// if there is one, when the user closes the box; on success Answered is not called.
bool TMainForm::SaveSiteList(std::function<void()> Answered) {
    try {
        // The file is replaced in one step: a failure leaves the previous
        // one in place, so there is nothing to restore from the backup.
        FSiteList->SaveToFile(FSitesFile);
        return true;
    } catch (const std::exception& Error) {
        FBoxes.Show({TMessageKind::Plain, std::string("Error writing site list: ") + Error.what()},
                    [Answered = std::move(Answered)](TMessageAnswer) {
                        if (Answered)
                            Answered();
                    });
        return false;
    }
}
