// The ordered collections: BTreeMap, an ordered map, and BTreeSet, an
// ordered set, both B-trees.
//
//   #include "velk/collections.h"
//   #include "velk/string.h"
//
//   velk::BTreeMap<velk::u64, velk::String> m;
//   (void)m.insert(2, velk::String::from("two"));  // the old value, if any
#pragma once

#include "alloc/src/collections/btree/map.h"
#include "alloc/src/collections/btree/set.h"
