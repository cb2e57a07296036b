/*
 * Splits a stored path at its last slash; without one, the whole path is the name.
 */
#include "quorl/CFileSp.h"

std::string CFileSp::Name() const {
  size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string CFileSp::Folder() const {
  size_t slash = path_.rfind('/');
  return slash == std::string::npos ? std::string() : path_.substr(0, slash);
}
