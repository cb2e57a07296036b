#pragma once
// A file on disk, opened by path. Errors are result codes: -43 missing file, -54 file in use
// (another open holds it for writing, or it is open for reading while a write open is asked),
// -39 a read past the end, -36 the system refused, -48 creating a file that exists, -34 the disk
// or the user's quota is full, -1302 a folder, device, pipe or socket (refused at once, never
// waited on).
// Opens for writing take an exclusive lock and opens for reading a shared one (flock), so two
// opens of ours never write one file at once.
#include <cstdint>

#include "quorl/CFileSp.h"
#include "quorl/CMemPool.h"
#include "quorl/QuorlTypes.h"

class CFile : public CBaseObject {
 public:
  enum EPermission : int32_t { kPermRead = 1, kPermWrite = 2, kPermReadWrite = 3 };

  explicit CFile(const CFileSp& spec) : spec_(spec) {}
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() override;

  int32_t Open(int32_t permission);
  int32_t Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to count bytes; count becomes the bytes read. -39 when fewer were there.
  int32_t Read(void* bytes, int64_t& count);
  int32_t Write(const void* bytes, int64_t count);
  int32_t SetFilePos(int64_t position);
  int32_t GetFilePos(int64_t& position) const;
  int32_t GetFSize(int64_t& size) const;
  // Makes the written bytes durable.
  int32_t Flush();
  // Gives the open file the permission bits and, where the user may, the group of another file.
  int32_t KeepAccessOf(uint32_t mode, uint32_t group);

  const CFileSp& Spec() const { return spec_; }

  // The result code for the system's error number (-36 for one it has no word of its own for).
  static int32_t ResultOfErrno(int error);

  // Creates an empty file (-48 when it exists), readable and writable by all less the umask. The creator and
  // type codes are recorded by our own containers in their headers; a plain file does not keep them.
  static int32_t Create(const CFileSp& spec, FourCC creator, FourCC type);
  static int32_t Delete(const CFileSp& spec);
  // 0 when the file exists, -43 when it does not.
  static int32_t Exists(const CFileSp& spec);
  // The two files exchange their contents (each path then names the other's data).
  static int32_t Exchange(const CFileSp& a, const CFileSp& b);
  // A name in the target's folder that no file uses yet.
  static int32_t MakeTemporarySpecSimilarTo(const CFileSp& target, CFileSp& temporary);
  // Replaces `to` by `from` in one step (same folder).
  static int32_t Rename(const CFileSp& from, const CFileSp& to);

  // Fault injection for tests: the next `after` writes succeed, every later one fails (-36),
  // until switched off with a negative value.
  static void FailWritesAfter(int64_t after);

 private:
  CFileSp spec_;
  int fd_ = -1;
};
