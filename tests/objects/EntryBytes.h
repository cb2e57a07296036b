#pragma once
// Shared helpers of the stored-entry tests: a document to write entries into, and an entry as a
// writer of the other byte order makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"

struct EntryDocument {
  EntryDocument() : buffer(CSuCreation(&env, 0)) {}
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

// Reverses in place every field of an object's entry: the element and object records, the light
// record when there is one, then the class's own fields of the given widths. A 0 marks bytes that
// are not swapped, their count following.
inline std::vector<uint8_t> SwappedEntry(std::vector<uint8_t> bytes, bool light,
                                         std::initializer_list<uint32_t> own) {
  std::vector<uint32_t> f = {4, 4, 0, 256};
  for (int i = 0; i < 5; ++i) f.push_back(4);
  for (int i = 0; i < 24; ++i) f.push_back(8);
  for (int i = 0; i < 2 + 7 + 1; ++i) f.push_back(4);
  f.insert(f.end(), {0, 124});
  if (light) f.insert(f.end(), {4, 4, 4, 4, 8, 8, 8, 4, 4, 4, 4, 4, 4, 0, 128});
  f.insert(f.end(), own);
  uint32_t at = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == 0) {
      at += f[++i];
      continue;
    }
    std::reverse(bytes.begin() + at, bytes.begin() + at + f[i]);
    at += f[i];
  }
  EXPECT_EQ(at, bytes.size()) << "the field list covers the whole entry";
  return bytes;
}
