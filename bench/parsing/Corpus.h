#pragma once

#include <string>
#include <vector>

// A fixed corpus of pages, scripts and style sheets with the shapes of real
// ones (long attribute lists, inline scripts and styles, comments, entities,
// event and style attributes), generated the same way on every run.
struct TBenchCorpus {
    std::vector<std::string> Pages;
    std::vector<std::string> Scripts;
    std::vector<std::string> StyleSheets;

    static const TBenchCorpus& Get();
};
