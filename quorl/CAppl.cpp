#include "quorl/CAppl.h"

#include <unistd.h>

#include <climits>

#include "quorl/CFileSp.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlTypes.h"

namespace {
CAppl* gAppl = nullptr;

std::string ProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}
}  // namespace

CAppl::CAppl() : previous_(gAppl), spoolSystem_(new CSpoolSys), applFolder_(ProgramFolder()) {
  gAppl = this;
}

CAppl::~CAppl() {
  delete spoolSystem_;
  if (gAppl == this) gAppl = previous_;
}

CAppl* CAppl::Appl() { return gAppl; }

CInputState CAppl::InputState() const { return backend_ ? backend_->InputState() : input_; }

void CAppl::SetApplFolder(const std::string& folder) {
  applFolder_ = folder;
  while (applFolder_.size() > 1 && applFolder_.back() == '/') applFolder_.pop_back();
}

int32_t CAppl::ResolveApplRelative(const char* relative, CFileSp& out) const {
  if (!relative || !*relative || relative[0] == '/') return kResultBadName;
  std::string rel(relative);
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    if (rel.compare(start, end - start, "..") == 0 && end - start == 2) return kResultBadName;
    start = end + 1;
  }
  std::string folder = applFolder_.empty() ? "." : applFolder_;
  out.Set(folder == "/" ? "/" + rel : folder + "/" + rel);
  return kResultOK;
}
