#pragma once

#include "sites/Site.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A good stored copy of the parse fixture's site (tests/data/engine/
// parse-site/) in Folder: the fixture parsed by the parse thread with the
// rewriter chosen (and files named by their types with ChangeExtensions),
// nothing in the way of any page, and every stored page written by that
// parse.
void MakeGoodCopy(const std::string& Folder, bool FastRewriter = true,
                  bool ChangeExtensions = false);

// The fixture's site record for its copy in Folder: http://site.test/.
std::unique_ptr<TSite> FixtureSite(const std::string& Folder);

// The files below Folder as ReadTree gives them, without the logs and the
// backups that every run writes anew, and the lock every run takes.
std::map<std::string, std::string> SiteFiles(const std::string& Folder);

// Every link of the stored pages below Folder (outside its data folder)
// that names a local file which is not there: "page: link". Links with a
// scheme (remote addresses, mailto:, javascript:) and bare fragments are not
// local links.
std::vector<std::string> UnresolvedLocalLinks(const std::string& Folder);

// The local files (relative to Folder) that the site's saved file list has
// records for.
std::vector<std::string> ListedFiles(const std::string& Folder);

// The address of the record whose file is Relative (below Folder); empty
// when none.
std::string ListedAddress(const std::string& Folder, const std::string& Relative);

} // namespace testsupport
