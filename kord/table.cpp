/*
 * Opens a Kord table read-only, checks its header against the file size and the field definition,
 * and walks its records by byte position. pos_ always points just past the last record read. Each
 * move reads candidates into scratch_ and swaps that buffer into recordBuffer_, the current
 * record, only when IsLive accepts the record. Indexing, exclusivity and byte sources change only
 * while the table is closed. Before and after events surround open, close and each scroll.
 */
#include "kord/table.h"

#include <cerrno>
#include <cstring>

#include "kord/format.h"
#include "kord/little_endian.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/win1250.h"

namespace kord {

using platform::Utf8ToWin1250;

TKordTable::TKordTable(std::string name) : name_(std::move(name)) {}

TKordTable::~TKordTable() {
  if (active_) {
    try {
      DoClose();
    } catch (...) {
      // An event handler's error cannot leave a destructor.
    }
  }
  definition_.Clear();
}

// Every message is prefixed with the table name. The texts passed in start with a colon, so the
// result reads as "name: text".
void TKordTable::Raise(const std::string& text) const {
  throw EKordTableError(name_ + text);
}

void TKordTable::Fire(const TKordTableNotifyEvent& event) {
  if (event) event(*this);
}

void TKordTable::SetActive(bool value) {
  // Asking for the current state does nothing, so DoOpen or DoClose never runs twice in a row from
  // here.
  if (value == active_) return;
  if (value)
    DoOpen();
  else
    DoClose();
}

void TKordTable::SetTableFolder(const std::string& folder) {
  if (folder.empty()) {
    tableFolder_.clear();
  } else if (!platform::DirectoryExists(folder)) {
    tableFolder_.clear();
    Raise(Utf8ToWin1250(": uvedený adresář neexistuje"));
  } else {
    tableFolder_ = platform::IncludeTrailingBackslash(folder);
  }
  // Reached only on success or for an empty folder. Changing the folder drops the table name,
  // which must then be set again.
  dataFileName_.clear();
}

std::string TKordTable::TableName() const {
  return platform::ExtractFileName(dataFileName_);
}

void TKordTable::SetTableName(const std::string& value) {
  if (value.empty()) {
    dataFileName_.clear();
    return;
  }
  const bool hasFolder = !platform::ExtractFilePath(value).empty();
  std::string name = value;
  // A bare name is looked up in the table folder. A name with its own folder is taken as given,
  // and that folder then replaces the table folder.
  if (!hasFolder && !tableFolder_.empty()) name = tableFolder_ + value;
  if (!platform::FileExists(name)) {
    dataFileName_.clear();
    Raise(Utf8ToWin1250(": uvedená tabulka neexistuje"));
  }
  dataFileName_ = name;
  if (!platform::ExtractFilePath(name).empty()) {
    tableFolder_ = platform::IncludeTrailingBackslash(platform::ExtractFilePath(name));
  } else {
    // Neither the name nor the table folder supplied a path, so the current directory is used and
    // the data file name becomes a full path.
    tableFolder_ = platform::IncludeTrailingBackslash(platform::GetCurrentDir());
    dataFileName_ = tableFolder_ + value;
  }
  // The memo file: the data file's extension becomes ".T" and its 3rd and 4th characters.
  const std::string ext = platform::ExtractFileExt(dataFileName_);
  // Example: the data file A.K12 gives the memo file A.T12. An extension of two characters or
  // fewer gives a plain .T.
  memoFileName_ = dataFileName_.substr(0, dataFileName_.size() - ext.size()) + ".T" +
                  (ext.size() > 2 ? ext.substr(2, 2) : std::string());
}

void TKordTable::SetFieldsDefinition(const std::vector<std::string>& lines) {
  definition_.Clear();
  for (const std::string& line : lines) definition_.Add(line);
}

void TKordTable::SetIndexed(bool value) {
  // Ignored while the table is open. Indexed records begin with a flag byte, so every field offset
  // moves by one. The first field's offset decides: fields at 0 and 8 become 1 and 9, and nothing
  // moves when the first field already sits where the new mode needs it.
  if (value == indexed_ || active_) return;
  indexed_ = value;
  const int n = fields_.Count();
  if (n == 0) return;
  const int64_t first = fields_.Fields(0)->Offset();
  if (value && first == 0) {
    for (int i = 0; i < n; ++i) fields_.Fields(i)->SetOffset(fields_.Fields(i)->Offset() + 1);
  } else if (!value && first == 1) {
    for (int i = 0; i < n; ++i) fields_.Fields(i)->SetOffset(fields_.Fields(i)->Offset() - 1);
  }
}

void TKordTable::SetByteSources(std::shared_ptr<ByteSource> data,
                                std::shared_ptr<ByteSource> memo) {
  // At the next open these sources replace the files. Only the data source decides that; the memo
  // source is then required only when a memo field exists.
  if (active_) Raise(Utf8ToWin1250(": nelze přepnout, tabulka je otevřena"));
  dataBytes_ = std::move(data);
  memoBytes_ = std::move(memo);
}

void TKordTable::SetExclusive(bool value) {
  if (value == exclusive_) return;
  // The lock kind is chosen when the files open, so it cannot change while they are open.
  if (active_) Raise(Utf8ToWin1250(": nelze přepnout, tabulka je otevřena"));
  exclusive_ = value;
}

int64_t TKordTable::DefinitionLength() const {
  int64_t length = 0;
  for (int i = 0; i < fields_.Count(); ++i) {
    const TKordField* f = fields_.Fields(i);
    // Example: fields at offset 1 with size 8 and at offset 9 with size 6 give 15, which must
    // equal the header's record length.
    length = std::max(length, f->Offset() + f->DataSize());
  }
  return length;
}

void TKordTable::DoOpen() {
  Fire(OnBeforeOpen);
  const int64_t definitionLength = DefinitionLength();
  if (definitionLength == 0) Raise(Utf8ToWin1250(": nejsou nadefinovány položky"));
  if (dataFileName_.empty() && !dataBytes_)
    Raise(Utf8ToWin1250(": není nadefinována tabulka"));

  // With bytes given in memory, they stand in for the files, one for one.
  const bool inMemory = dataBytes_ != nullptr;
  auto openFile = [this, inMemory](const std::string& name,
                                   const std::shared_ptr<ByteSource>& bytes)
      -> std::shared_ptr<ByteSource> {
    if (inMemory) {
      if (!bytes) throw platform::EFOpenError("Cannot open file " + platform::DisplayPath(name));
      return bytes;
    }
    std::string why;
    auto file = ReadOnlyFile::Open(platform::ResolvePath(name), exclusive_, &why);
    if (!file)
      throw platform::EFOpenError("Cannot open file " + platform::DisplayPath(name) +
                                  (why.empty() ? "" : ": " + why));
    return file;
  };
  std::shared_ptr<ByteSource> data = openFile(dataFileName_, dataBytes_);
  std::shared_ptr<ByteSource> memo;
  // The memo file opens only when some field is a memo, and only once.
  for (int i = 0; i < fields_.Count(); ++i)
    if (fields_.Fields(i)->FieldType() == TKordFieldType::ftMemo) {
      memo = openFile(memoFileName_, memoBytes_);
      break;
    }

  uint8_t header[kHeaderSize];
  const bool haveHeader = data->ReadAt(0, header, kHeaderSize);
  int32_t count = 0;
  uint16_t length = 0;
  if (haveHeader) {
    count = le::GetI32(header + kHeaderCountOffset);
    length = le::GetU16(header + kHeaderLengthOffset);
  }
  // 64-bit, so a crafted count cannot wrap the product into a matching size.
  const uint64_t absCount = count < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{count})
                                      : static_cast<uint64_t>(count);
  // Example: a count of -3 with length 15 needs a file of exactly 6 + 45 = 51 bytes. A file
  // shorter than the header fails as well.
  if (!haveHeader || data->size() != kHeaderSize + absCount * length)
    throw EFileError(Utf8ToWin1250("Datový soubor je porušen") + "\n" +
                     platform::DisplayPath(dataFileName_));
  if (definitionLength != length) Raise(Utf8ToWin1250(": chyba v definici položek nebo indexu"));

  // State is set only after every check has passed. A failed open therefore leaves the table
  // closed, and the files just opened are released with the locals.
  headerCount_ = static_cast<uint32_t>(absCount);
  recordLength_ = length;
  recordBuffer_.assign(length, 0);
  scratch_.assign(length, 0);
  dataFile_ = std::move(data);
  memoFile_ = std::move(memo);
  active_ = true;
  Fire(OnAfterOpen);
  // Counting leaves pos_ at the end of the data, so Next reads nothing until First or Last moves
  // the cursor. recordCount_ still holds its old value while OnAfterOpen runs.
  CountLiveRecords();
}

void TKordTable::CountLiveRecords() {
  pos_ = kHeaderSize;
  int32_t count = 0;
  const uint64_t size = dataFile_->size();
  // Without indexing, every record counts. With it, the first byte of each record is read and only
  // records flagged kLiveFlag count, capped at INT32_MAX.
  if (!indexed_) {
    const uint64_t records = recordLength_ ? (size - kHeaderSize) / recordLength_ : 0;
    count = static_cast<int32_t>(std::min<uint64_t>(records, INT32_MAX));
    pos_ += records * recordLength_;
  } else {
    while (recordLength_ > 0 && size - pos_ >= recordLength_) {
      uint8_t flag;
      if (!dataFile_->ReadAt(pos_, &flag, 1)) break;
      if (flag == kLiveFlag && count < INT32_MAX) ++count;
      pos_ += recordLength_;
    }
  }
  recordCount_ = count;
}

void TKordTable::DoClose() {
  Fire(OnBeforeClose);
  dataFile_.reset();
  memoFile_.reset();
  recordBuffer_.clear();
  recordBuffer_.shrink_to_fit();
  scratch_.clear();
  active_ = false;
  Fire(OnAfterClose);
  // recordCount_ becomes -1 only after OnAfterClose has run.
  recordCount_ = -1;
}

void TKordTable::CheckOpen() const {
  if (!dataFile_) Raise(Utf8ToWin1250(": tabulka není otevřena"));
}

bool TKordTable::ReadRecord() {
  // pos_ advances only on a successful read, which keeps it just past the last record read.
  if (!dataFile_->ReadAt(pos_, scratch_.data(), recordLength_)) return false;
  pos_ += recordLength_;
  return true;
}

void TKordTable::First() {
  CheckOpen();
  Fire(OnBeforeScroll);
  pos_ = kHeaderSize;
  // Scans forward to the first live record. If none is found, recordBuffer_ keeps its old contents
  // and pos_ ends at the end of the data.
  while (ReadRecord()) {
    if (IsLive(scratch_.data())) {
      recordBuffer_.swap(scratch_);
      break;
    }
  }
  Fire(OnAfterScroll);
}

void TKordTable::Last() {
  CheckOpen();
  Fire(OnBeforeScroll);
  const uint64_t size = dataFile_->size();
  // Example: with length 15 and size 51 the last record sits at 36. Each dead record steps pos_
  // back 30, so the loop reads 36, then 21, then 6, and stops there.
  if (size >= kHeaderSize + uint64_t{recordLength_}) {
    pos_ = size - recordLength_;
    bool ok = ReadRecord();
    while (ok && !IsLive(scratch_.data()) && pos_ > kHeaderSize + uint64_t{recordLength_}) {
      pos_ -= 2 * uint64_t{recordLength_};
      ok = ReadRecord();
    }
    if (ok && IsLive(scratch_.data())) recordBuffer_.swap(scratch_);
  }
  Fire(OnAfterScroll);
}

void TKordTable::Next() {
  CheckOpen();
  // At the end of the data, Next returns without firing the scroll events.
  if (pos_ >= dataFile_->size()) return;
  Fire(OnBeforeScroll);
  while (ReadRecord()) {
    if (IsLive(scratch_.data())) {
      recordBuffer_.swap(scratch_);
      break;
    }
  }
  Fire(OnAfterScroll);
}

void TKordTable::Prior() {
  CheckOpen();
  // When pos_ is at most the header plus one record, the current record is the first one, so there
  // is nothing before it and no events fire.
  if (pos_ <= kHeaderSize + uint64_t{recordLength_}) return;
  Fire(OnBeforeScroll);
  bool ok;
  do {
    // Example: with length 15 and the current record at 21, pos_ is 36; stepping back 30 reads the
    // record at 6.
    pos_ -= 2 * uint64_t{recordLength_};
    ok = ReadRecord();
  } while (ok && !IsLive(scratch_.data()) && pos_ > kHeaderSize + uint64_t{recordLength_});
  if (ok && IsLive(scratch_.data())) recordBuffer_.swap(scratch_);
  Fire(OnAfterScroll);
}

void TKordTable::GetFieldNames(std::vector<std::string>& list) const {
  // The list is cleared first, then filled in definition order.
  list.clear();
  for (int i = 0; i < fields_.Count(); ++i) list.push_back(fields_.Fields(i)->FieldName());
}

}  // namespace kord
