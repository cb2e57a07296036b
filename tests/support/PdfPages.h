/*
 * Parsing runs in two passes over the whole file held as one string. The first follows the table
 * and collects each object's dictionary and stream by object number; the second picks out the page
 * dictionaries and resolves their references through those two maps. Every check comes before the
 * second pass, so a failed read returns the error with no pages, images or placements filled in.
 */
#pragma once
// Reads back the PDFs our printing writes, through their cross-reference table: every object
// must sit where the table says, every stream must be as long as it claims. Gives the pages,
// the image objects with their pixels, and where the page's content draws each image.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

struct PdfImage {
  int32_t width = 0, height = 0;
  std::string pixels;  // RGB bytes, top row first
};

struct PdfPlacement {
  double width = 0, height = 0, x = 0, y = 0;  // points, from the bottom-left corner
  std::string name;
};

struct PdfPages {
  std::string error;  // empty when the file reads back whole
  int32_t pages = 0;
  // In points; with several pages, the last one whose box starts at 0 0 sets both.
  double mediaWidth = 0, mediaHeight = 0;
  std::map<std::string, PdfImage> images;  // by resource name
  std::vector<PdfPlacement> drawn;         // in content order

  // A file that cannot be opened reads as empty text and so fails as "no header".
  static PdfPages Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(all);
  }

  static PdfPages Parse(const std::string& all) {
    PdfPages r;
    if (all.rfind("%PDF-1.", 0) != 0) return r.Fail("no header");
    const size_t sx = all.rfind("startxref\n");
    if (sx == std::string::npos || all.find("%%EOF", sx) == std::string::npos) return r.Fail("no trailer");
    // The 10 skips "startxref\n" itself.
    const size_t xref = std::strtoull(all.c_str() + sx + 10, nullptr, 10);
    if (all.compare(xref, 7, "xref\n0 ") != 0) return r.Fail("startxref does not point at the table");
    const size_t count = std::strtoull(all.c_str() + xref + 7, nullptr, 10);
    size_t at = all.find('\n', xref + 7) + 1;
    std::map<int32_t, std::string> dicts, streams;
    // Table entries are exactly 20 bytes, so entry 3 starts 60 bytes after entry 0. Entry 0 heads
    // the list of free objects and has no body to check.
    for (size_t i = 0; i < count; ++i, at += 20) {
      if (at + 20 > all.size()) return r.Fail("table cut short");
      if (i == 0) continue;
      const size_t off = std::strtoull(all.c_str() + at, nullptr, 10);
      const std::string head = std::to_string(i) + " 0 obj\n";
      if (all.compare(off, head.size(), head) != 0)
        return r.Fail("object " + std::to_string(i) + " misplaced");
      const size_t open = off + head.size();
      const size_t line = all.find('\n', open);
      if (line == std::string::npos) return r.Fail("object " + std::to_string(i) + " cut short");
      // The whole dictionary must stand on one line, nested ones included.
      const std::string dict = all.substr(open, line - open);
      if (dict.rfind("<<", 0) != 0 || dict.size() < 4 || dict.compare(dict.size() - 2, 2, ">>") != 0)
        return r.Fail("object " + std::to_string(i) + " is not a dictionary");
      dicts[int32_t(i)] = dict;
      if (all.compare(line + 1, 7, "stream\n") == 0) {
        const long length = Number(dict, "/Length");
        // Skips the line's newline and the 7 bytes of "stream\n".
        const size_t data = line + 8;
        // A missing /Length comes back as -1 and must be refused before the cast to size_t; the
        // size test keeps compare() from throwing on a start past the end.
        if (length < 0 || data + size_t(length) > all.size() ||
            all.compare(data + size_t(length), 10, "\nendstream") != 0)
          return r.Fail("stream length of object " + std::to_string(i) + " is wrong");
        streams[int32_t(i)] = all.substr(data, size_t(length));
      }
    }
    if (all.find("/Root ", all.find("trailer", xref)) == std::string::npos) return r.Fail("no root");
    for (const auto& [n, dict] : dicts) {
      // The space after /Page keeps the /Pages tree node from counting as a page.
      if (dict.find("/Type /Page ") != std::string::npos) {
        ++r.pages;
        std::smatch m;
        if (std::regex_search(dict, m, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"))) {
          r.mediaWidth = std::stod(m[1]);
          r.mediaHeight = std::stod(m[2]);
        }
        const size_t xo = dict.find("/XObject");
        const std::string refs = xo == std::string::npos ? std::string() : dict.substr(xo);
        const std::regex ref(R"(/(S\d+) (\d+) 0 R)");
        for (std::sregex_iterator it(refs.begin(), refs.end(), ref), e; it != e; ++it) {
          const int32_t obj = std::stoi((*it)[2]);
          PdfImage im;
          // Looking up an unknown object adds an empty entry to the map being walked, which leaves
          // a std::map's iterators valid; its sizes then read as -1.
          im.width = int32_t(Number(dicts[obj], "/Width"));
          im.height = int32_t(Number(dicts[obj], "/Height"));
          im.pixels = streams[obj];
          r.images[(*it)[1]] = im;
        }
        const int32_t contents = int32_t(Number(dict, "/Contents"));
        const std::string& c = streams[contents];
        // Matches only upright, unskewed placements: "q 200 0 0 100 36 50 cm /S1 Do Q" gives width
        // 200, height 100, x 36, y 50 and name S1.
        const std::regex draw(R"(q ([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm /(S\d+) Do Q)");
        for (std::sregex_iterator it(c.begin(), c.end(), draw), e; it != e; ++it)
          r.drawn.push_back(
              {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
      }
    }
    return r;
  }

 private:
  PdfPages& Fail(const std::string& why) {
    error = why;
    return *this;
  }
  // Takes the first match and stops at the first non-digit, so "/Contents 5 0 R" yields object
  // number 5; -1 means the key is absent.
  static long Number(const std::string& dict, const std::string& key) {
    const size_t k = dict.find(key + " ");
    return k == std::string::npos ? -1 : std::strtol(dict.c_str() + k + key.size() + 1, nullptr, 10);
  }
};
