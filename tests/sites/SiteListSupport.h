#pragma once

#include "foundation/DataStreamer.h"
#include "sites/ScheduleList.h"
#include "sites/SiteList.h"

#include <string>

namespace testsupport {

// The tree as text: one line per node in tree order, indented two blanks a
// level, with a letter for its kind (C category, A added category, B browse
// entry, G schedule, S site, - none) before its text.
inline std::string Shape(const TSiteTree& Tree) {
    std::string Text;
    for (const TSiteTreeNode* Node = Tree.First(); Node != nullptr; Node = Tree.Next(Node)) {
        for (const TSiteTreeNode* Up = Node->Parent(); Up != nullptr; Up = Up->Parent())
            Text += "  ";
        Text += "-SCABG"[static_cast<int>(Node->Kind())];
        Text += ' ';
        Text += Node->Text();
        Text += '\n';
    }
    return Text;
}

// Named schedules of a test's own, kept apart from the process-wide data
// file.
struct TTestSchedules {
    TDataStreamer Streamer;
    TScheduleList List{Streamer};

    TSchedule* Add(const std::string& Name) {
        TSchedule* Schedule = List.Add();
        Schedule->Name = Name;
        return Schedule;
    }
};

} // namespace testsupport
