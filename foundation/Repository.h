#pragma once

// A general store of named, typed settings in a tree of nodes, with a
// settings file that declares the tree and a value file for the current
// values.
#include "foundation/RepNodeIterator.h"
#include "foundation/RepositoryItems.h"
#include "foundation/RepositoryNode.h"
