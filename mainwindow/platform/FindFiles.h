// Directory search in the manner the window program expects of it: entries in the
// order the file system returns them, names as raw bytes, patterns matched without
// regard to case, "." and ".." included, dot-files counted as hidden.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace kivo::platform {

struct TSearchRec {
  QByteArray Name;  // file name only, raw bytes
  bool IsFolder = false;
  bool IsHidden = false;  // a dot-file other than "." and ".."
};

enum TSearchAttr : unsigned {
  faNormal = 0,      // ordinary entries, hidden ones left out
  faHidden = 1,      // also hidden entries
  faAnyFile = 1,
};

// All entries of folder `dir` (ending in a separator) whose names match `pattern`
// ("*", "*.kvo" ...); hidden ones only with faHidden.
std::vector<TSearchRec> FindFiles(const QByteArray& dir, const QByteArray& pattern, unsigned attrs);

// A regular file open for reading from its start. Anything else (a folder, a named pipe,
// a device) counts as absent: opening it never waits for a writer.
class TReadFile {
 public:
  explicit TReadFile(const QByteArray& path);
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  bool IsOpen() const { return Fd >= 0; }
  qint64 Size() const { return FileSize; }
  // Appends up to `count` more bytes; false at the end of the file or on an error.
  bool ReadMore(QByteArray& bytes, qint64 count);

 private:
  int Fd = -1;
  qint64 FileSize = 0;
};

// What WriteWholeFile does with a file that is already there.
enum class TIfExists { Refuse, Replace };

// Writes `bytes` as the whole content of a file at `path`. Where nothing stands the file is
// created exclusively, so that it is known to be this call's own, and a write that fails
// removes it again. Where a file stands, it is refused, or with Replace a regular file is
// emptied and written, and keeps what was written when the write fails. False when the file
// is refused, when anything but a regular file stands there (a named pipe, a device, a
// folder, a link to nowhere: nothing waits for it and nothing of it changes), or when the
// file cannot be created or fully written.
bool WriteWholeFile(const QByteArray& path, QByteArrayView bytes, TIfExists ifExists);

// Reads at most `limit` bytes from the start of a file (limit < 0: the whole file).
// Returns false when the path names no regular file or it cannot be opened for reading.
bool ReadFileStart(const QByteArray& path, qint64 limit, QByteArray& bytes, qint64* fileSize = nullptr);

// The path itself when it names an existing regular file, else the first regular file of
// its folder whose name matches without regard to case; empty when there is none.
QByteArray ExistingFileNoCase(const QByteArray& path);

char PathSeparator();

}  // namespace kivo::platform
