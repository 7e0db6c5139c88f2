// TFile: a data-fork file named by an FSSpec, over the File
// Manager. Operations answer the File Manager's result codes (noErr, -43
// missing file, -39 short read, -61 write on a read-only path, ...) so that
// subclasses may change what a result means; TFileStream (Streams.h) raises
// them as failures.
#pragma once

#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

class TFile : public TObject {
  CL_DECLARE_CLASS(TFile, TObject)

 public:
  explicit TFile(OSType fileType = 0, OSType creator = 0) : fFileType(fileType), fCreator(creator) {}
  // A copy names the same file, closed.
  TFile(const TFile& other);
  TFile& operator=(const TFile&) = delete;
  // Closes the file when it is open.
  ~TFile() override;

  // Names the file; the file must be closed.
  virtual void Specify(const FSSpec& spec);
  const FSSpec& GetFileSpec() const { return fSpec; }

  OSType GetFileType() const { return fFileType; }
  OSType GetFileCreator() const { return fCreator; }
  void SetFileType(OSType fileType) { fFileType = fileType; }
  void SetFileCreator(OSType creator) { fCreator = creator; }

  // Makes the file with the object's type and creator (dupFNErr when it
  // exists).
  [[nodiscard]] virtual OSErr CreateFile();
  // Sets the creator and type, then makes the file.
  [[nodiscard]] OSErr CreateFile(OSType creator, OSType fileType);
  // opWrErr when this object has the file open already.
  [[nodiscard]] virtual OSErr OpenFile(int8_t permission);
  // noErr when the file is not open.
  [[nodiscard]] virtual OSErr CloseFile();
  // Closes the file when it is open, then removes it.
  [[nodiscard]] virtual OSErr DeleteFile();
  [[nodiscard]] virtual OSErr Flush();

  // Read or write `count` bytes at the data mark; `count` answers how many
  // were moved (a short read answers eofErr).
  [[nodiscard]] virtual OSErr ReadData(void* buffer, int32_t& count);
  [[nodiscard]] virtual OSErr WriteData(const void* buffer, int32_t& count);
  [[nodiscard]] virtual OSErr GetDataLength(int32_t& length);
  [[nodiscard]] virtual OSErr SetDataLength(int32_t length);
  [[nodiscard]] virtual OSErr GetDataMark(int32_t& mark);
  // eofErr (the mark at the end) past the end, posErr before the start.
  [[nodiscard]] virtual OSErr SetDataMark(int32_t mark);

  bool IsOpen() const { return fDataRefNum != 0; }
  int16_t GetDataRefNum() const { return fDataRefNum; }
  int8_t GetPermission() const { return fPermission; }

 private:
  FSSpec fSpec;
  OSType fFileType;
  OSType fCreator;
  int16_t fDataRefNum = 0;
  int8_t fPermission = fsCurPerm;
};
