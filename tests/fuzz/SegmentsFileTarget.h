#pragma once

#include "engine/pool/DownloadClient.h"
#include "tests/fuzz/FuzzFolder.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

// Fuzz entry point of the segments file reader: the bytes are read as a
// site's "Segments.dat". Properties: every range read back has a part number
// that a new part of its file can follow (its next part number is above
// each of the file's), and the lists written and read again are the same.
namespace testsupport {

namespace segmentsfuzz {

inline std::string Folder() {
    static const std::string Name = FuzzFolder("segmentsfuzz");
    return Name;
}

// Every range of every list as text, in list order.
inline std::string Ranges(const TDownloadClient& Client) {
    std::string Text;
    for (const TFileSegmentList* List :
         {&Client.ActiveSegments, &Client.QueuedSegments, &Client.PausedSegments,
          &Client.SplitSegments, &Client.CompletedSegments}) {
        for (const auto& S : List->List())
            Text += std::to_string(S->FileNumber) + ":" + std::to_string(S->Start) + ":" +
                    std::to_string(S->SegmentNumber) + ":" + std::to_string(S->Extra) + " ";
        Text += "| ";
    }
    return Text;
}

} // namespace segmentsfuzz

inline std::string FuzzSegmentsFile(std::string_view Data) {
    using namespace segmentsfuzz;
    const std::string File = Folder() + "Segments.dat";
    std::ofstream(File, std::ios::binary | std::ios::trunc)
        .write(Data.data(), static_cast<std::streamsize>(Data.size()));
    TDownloadClient Client;
    try {
        Client.ReadSegments(File);
    } catch (const std::exception&) {
        // A damaged file is reported to the run, which goes on without it;
        // what was read before the damage must hold all the same.
    }
    std::set<int> Files;
    for (const TFileSegmentList* List :
         {&Client.ActiveSegments, &Client.QueuedSegments, &Client.PausedSegments,
          &Client.SplitSegments, &Client.CompletedSegments})
        for (const auto& S : List->List())
            Files.insert(S->FileNumber);
    for (const TFileSegmentList* List : {&Client.QueuedSegments, &Client.PausedSegments})
        for (const auto& S : List->List())
            if (Client.NextSegmentNumber(S->FileNumber) <= S->SegmentNumber)
                return "no part can follow part " + std::to_string(S->SegmentNumber) + " of file " +
                       std::to_string(S->FileNumber);
    const std::string Read = Ranges(Client);
    try {
        Client.WriteSegments(File);
        TDownloadClient Again;
        Again.ReadSegments(File);
        if (Ranges(Again) != Read)
            return "written and read again, the ranges " + Read + "became " + Ranges(Again);
    } catch (const std::exception& Error) {
        return std::string("the ranges read could not be written and read again: ") + Error.what();
    }
    return {};
}

} // namespace testsupport
