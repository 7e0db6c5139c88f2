/*
 * Wraps the File Manager calls for one data fork and hands back their result codes instead of
 * raising. A non-zero reference number marks the file as open; OpenFile sets it, and CloseFile and
 * the destructor rely on it.
 */
#include "platform/classlib/base/TFile.h"

#include "platform/classlib/base/Failure.h"

// The reference number is left at its default of 0, so two objects never close the same open fork.
TFile::TFile(const TFile& other)
    : TObject(other), fSpec(other.fSpec), fFileType(other.fFileType), fCreator(other.fCreator) {}

TFile::~TFile() {
  if (IsOpen()) (void)FSClose(fDataRefNum);
}

void TFile::Specify(const FSSpec& spec) {
  CL_ASSERT(!IsOpen());
  fSpec = spec;
}

OSErr TFile::CreateFile() { return FSpCreate(&fSpec, fCreator, fFileType); }

OSErr TFile::CreateFile(OSType creator, OSType fileType) {
  fCreator = creator;
  fFileType = fileType;
  return CreateFile();
}

OSErr TFile::OpenFile(int8_t permission) {
  if (IsOpen()) return opWrErr;
  int16_t refNum = 0;
  OSErr err = FSpOpenDF(&fSpec, permission, &refNum);
  if (err == noErr) {
    fDataRefNum = refNum;
    fPermission = permission;
  }
  return err;
}

OSErr TFile::CloseFile() {
  if (!IsOpen()) return noErr;
  OSErr err = FSClose(fDataRefNum);
  // Cleared even when FSClose fails, so the destructor does not close the same number again.
  fDataRefNum = 0;
  return err;
}

OSErr TFile::DeleteFile() {
  OSErr closeErr = CloseFile();
  OSErr err = FSpDelete(&fSpec);
  // A delete error takes precedence; a close error is reported only when the delete succeeded.
  return err != noErr ? err : closeErr;
}

OSErr TFile::Flush() { return FSFlushFile(fDataRefNum); }

OSErr TFile::ReadData(void* buffer, int32_t& count) { return FSRead(fDataRefNum, &count, buffer); }

OSErr TFile::WriteData(const void* buffer, int32_t& count) { return FSWrite(fDataRefNum, &count, buffer); }

OSErr TFile::GetDataLength(int32_t& length) { return GetEOF(fDataRefNum, &length); }

OSErr TFile::SetDataLength(int32_t length) { return SetEOF(fDataRefNum, length); }

OSErr TFile::GetDataMark(int32_t& mark) { return GetFPos(fDataRefNum, &mark); }

OSErr TFile::SetDataMark(int32_t mark) { return SetFPos(fDataRefNum, fsFromStart, mark); }
