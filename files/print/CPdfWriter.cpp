/*
 * Turns picture strips into a one-page PDF while streaming to the file. Begin writes the header,
 * each AddStrip an image object, and Finish the drawing commands, page, page list, catalog and
 * cross-reference table. That table needs the byte offset of each object, so all output goes
 * through Put, which counts bytes, and StartObject notes the count. A failed write closes the
 * file, after which AddStrip and Finish answer kResultNotStarted until Begin opens another.
 */
#include "files/print/CPdfWriter.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "files/print/PrintLayout.h"
#include "quorl/QuorlResults.h"

namespace {
// Numbers without the locale's decimal comma.
std::string Num(double v) {
  // 612.0000 loses its zeros and then its point, giving 612. The fixed four decimals keep a point
  // in the text, so zeros before it stay: 600.0000 gives 600.
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  std::string s(buf, r.ptr);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// What a failed write or flush is reported as: a full disk has a code of its own, so that the
// user is told why.
int32_t WriteFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? kResultDiskFull : kResultIOError;
}

std::string Ref(int32_t object) { return std::to_string(object) + " 0 R"; }
}  // namespace

CPdfWriter::~CPdfWriter() { Abandon(); }

void CPdfWriter::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

int32_t CPdfWriter::Fail() {
  // Read before Abandon, whose fclose can change errno.
  const int error = errno;
  Abandon();
  return WriteFailure(error);
}

bool CPdfWriter::Put(const void* bytes, size_t count) {
  if (count == 0) return true;
  if (std::fwrite(bytes, 1, count, file_) != count) return false;
  written_ += count;
  return true;
}

bool CPdfWriter::Put(const std::string& text) { return Put(text.data(), text.size()); }

int32_t CPdfWriter::StartObject() {
  // Noted before the header goes out, so the offset is that of the object's number. The new count
  // is the number: the first object is 1, which leaves 0 free to mean a failed write.
  offsets_.push_back(written_);
  const int32_t object = int32_t(offsets_.size());
  return Put(std::to_string(object) + " 0 obj\n") ? object : 0;
}

int32_t CPdfWriter::Begin(int fd, int32_t pageWidth, int32_t pageHeight, int32_t dpi) {
  Abandon();
  if (pageWidth <= 0 || pageHeight <= 0 || dpi <= 0) {
    if (fd >= 0) ::close(fd);
    return kResultOutOfRange;
  }
  file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!file_) {
    // A failed fdopen leaves the descriptor open, and it is ours to close.
    if (fd >= 0) ::close(fd);
    return kResultIOError;
  }
  written_ = 0;
  offsets_.clear();
  strips_.clear();
  pageWidth_ = pageWidth;
  pageHeight_ = pageHeight;
  unit_ = 72.0 / dpi;
  // The second line's high bytes tell transfer programs the file is binary.
  return Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") ? kResultOK : Fail();
}

int32_t CPdfWriter::AddStrip(const uint32_t* pixels, int32_t width, int32_t rows, int32_t stride,
                             const QRect& place) {
  if (!file_) return kResultNotStarted;
  if (!pixels || width <= 0 || rows <= 0 || stride < width) return kResultOutOfRange;
  // The length precedes the pixels in the file, so the loop below must write just this many bytes.
  const uint64_t length = uint64_t(width) * uint64_t(rows) * 3;
  const int32_t object = StartObject();
  if (!object || !Put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                      std::to_string(rows) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                      std::to_string(length) + " >>\nstream\n"))
    return Fail();
  row_.resize(size_t(width) * 3);
  for (int32_t y = 0; y < rows; ++y) {
    const uint32_t* src = pixels + size_t(y) * size_t(stride);
    uint8_t* out = row_.data();
    for (int32_t x = 0; x < width; ++x, out += 3) {
      out[0] = uint8_t(src[x] >> 16);
      out[1] = uint8_t(src[x] >> 8);
      out[2] = uint8_t(src[x]);
    }
    if (!Put(row_.data(), row_.size())) return Fail();
  }
  if (!Put("\nendstream\nendobj\n")) return Fail();
  strips_.push_back({object, place});
  return kResultOK;
}

int32_t CPdfWriter::Finish() {
  if (!file_) return kResultNotStarted;
  // PDF space has its origin at the bottom-left, in points.
  std::string content;
  for (size_t i = 0; i < strips_.size(); ++i) {
    const QRect& r = strips_[i].place;
    if (QIsEmpty(r)) continue;
    // An image fills a unit square, which the matrix scales and moves to its lower-left corner.
    // With 6600 rows at 600 dpi, a bottom of 600 lands at (6600 - 600) * 0.12 = 720 points. q and
    // Q stop one strip's matrix from acting on the next.
    content += "q " + Num(r.Width() * unit_) + " 0 0 " + Num(r.Height() * unit_) + " " + Num(r.left * unit_) +
               " " + Num((pageHeight_ - r.bottom) * unit_) + " cm /S" + std::to_string(i) + " Do Q\n";
  }
  const int32_t contentObject = StartObject();
  if (!contentObject || !Put("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                             "\nendstream\nendobj\n"))
    return Fail();
  std::string images;
  for (size_t i = 0; i < strips_.size(); ++i)
    images += " /S" + std::to_string(i) + " " + Ref(strips_[i].object);
  // The page names its parent before that is written, so the number is worked out: after two
  // strips and the contents (1 to 3) the page is 4 and its parent 5.
  const int32_t pagesObject = int32_t(offsets_.size()) + 2;
  const int32_t pageObject = StartObject();
  if (!pageObject ||
      !Put("<< /Type /Page /Parent " + Ref(pagesObject) + " /MediaBox [0 0 " + Num(pageWidth_ * unit_) + " " +
           Num(pageHeight_ * unit_) + "] /Resources << /XObject <<" + images + " >> >> /Contents " +
           Ref(contentObject) + " >>\nendobj\n"))
    return Fail();
  if (StartObject() != pagesObject ||
      !Put("<< /Type /Pages /Kids [" + Ref(pageObject) + "] /Count 1 >>\nendobj\n"))
    return Fail();
  const int32_t catalog = StartObject();
  if (!catalog || !Put("<< /Type /Catalog /Pages " + Ref(pagesObject) + " >>\nendobj\n")) return Fail();
  const uint64_t xref = written_;
  std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  char entry[24];
  for (uint64_t at : offsets_) {
    // Each entry must be 20 bytes, hence the space before the line end.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + Ref(catalog) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  if (!Put(table)) return Fail();
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  // Buffered data can first hit a full disk here, so both steps count towards the result.
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  // Kept because fclose, which must run in any case, can overwrite errno.
  const int error = errno;
  const bool closed = std::fclose(f) == 0;
  if (flushed && closed) return kResultOK;
  return WriteFailure(flushed ? errno : error);
}
