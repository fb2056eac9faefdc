#pragma once

#include <cstdint>

class TClientData;
struct TSiteParseResult;

// The last step of a site run, on the main thread, once its parse has ended
// (or it stopped without one): writes what the site keeps between runs (its
// icon, report page, root file, file list, link list and cookies) and then
// raises the run's OnParseFinished. ErrorStatus is the site's parse error
// status (0, or 11 when a page could not be parsed), which becomes the run's
// end status when it is not 0.
//
// Each step that touches files catches its own errors and logs them to the
// run's "Strip.log", so the lists and cookies are saved even when the report
// fails, and the site is always reported done.
void ParseDone(TClientData& Run, std::uint8_t ErrorStatus);

// The parse of the run was cut off by the engine going away (Result says
// where it stopped, or that it finished): the run ends as a pause during its
// parse would, without telling anyone. Its file list, link list and cookies
// are saved, the site is marked paused in its parse with NextToParse where
// the parse goes on, so that the next start continues it. A parse that had
// gone through is saved as complete.
void RecordStoppedParse(TClientData& Run, const TSiteParseResult& Result);
