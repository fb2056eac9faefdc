#pragma once

#include "engine/parse/SiteData.h"

// Where a site's parse reports how far it got.
class TParseProgress {
public:
    virtual ~TParseProgress() = default;
    // The parse starts: 0 percent, announced at once.
    virtual void Begin() = 0;
    // The share of the file list done, 0 to 100.
    virtual void Advance(int Percent) = 0;
    // Every file has been seen: the progress is announced as it stands.
    virtual void End() = 0;
};

// The parse of one site (the work of a parse job): every stored page, script
// and style sheet the run fetched is rewritten from its ".temp" copy into its
// place with its links pointing to the local files (TranslateSiteLink), and
// every other fetched file is moved into place. What it did goes to the
// site's "Parse.log" (engine/parse/ParseLog.h).
//
// The parse works on the job's file list and its copy of the site's values
// only; it reads Abort between files and then stops. The files are rewritten
// on a few worker threads (TSiteParseSettings::Workers), but what the parse
// logs, keeps and reports comes out in the order of the list, as from one
// file after another. What it produces comes back as the result, for the
// main thread to apply to the site record.
//
// - A job continuing an interrupted parse starts at the site's NextToParse;
//   a file below it is handled only when its ".temp" copy is there (fetched
//   again since).
// - A file that cannot be parsed is left as it was (its stored copy and its
//   ".temp" copy), its record waits to be fetched again, the result's
//   ParseErrorStatus is 11, and the parse goes on.
// - The ".temp" copy of a file that was not fetched is deleted, unless the
//   "Don't delete temp files" option is on, or the part files of a paused
//   segmented download that "Segments.dat" lists stand under that name: those
//   files are neither touched nor taken for a finished download.
// - With ChangeExtensions, the records parsed get the names their files were
//   written under; after a stop only those before the stop. A parse killed
//   before the completion saved the list leaves files under names the list
//   does not give yet: such a file, without its ".temp" copy, is taken as
//   written, so that a continue ends with the copy of one whole parse.
// - The half-written copies that killed programs left beside the files the
//   parse comes to (and beside the pages' links file) are removed.
// Nothing is raised: every failure is logged.
TSiteParseResult ParseSite(TSiteData& Job, TParseProgress& Progress);
