// Fuzzes the free-form reader with the run list's value list (a name and
// three integers) and with a mixed list of integers, reals and texts, read
// over arbitrary bytes until the first failure.
//
// Input: one byte picks the value list, the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "byte_records.h"
#include "common/array.h"
#include "common/layout.h"

namespace vork::fuzzing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "free_form_fuzz: %s\n", what);
    std::abort();
  }
}

bool ReadOnce(int list, ByteRecords* src, ReadError* err) {
  static Text<20> name;
  static Text<3> shortText;
  static int32_t ISIT, IWP1, IWND;
  static int32_t ints[5];
  static float reals[4];
  switch (list) {
    case 0:
      return ReadFree(src, {name, ISIT, IWP1, IWND}, err);
    case 1:
      return ReadFree(src, {In(ints, 5), In(reals, 4), shortText}, err);
    default:
      return ReadFree(src, {reals[0], name, ints[0]}, err);
  }
}

}  // namespace
}  // namespace vork::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vork;
  using namespace vork::fuzzing;
  if (size < 1) return 0;
  int list = data[0] % 3;
  ByteRecords src(data + 1, size - 1);
  ReadError err;
  for (;;) {
    int32_t before = src.RecordNumber();
    if (ReadOnce(list, &src, &err)) {
      // Every statement starts on a new record: the loop ends.
      Check(src.RecordNumber() > before, "a read that consumed no record");
      continue;
    }
    if (err.kind == ReadError::kEndOfFile) {
      Check(err.line == src.RecordNumber() + 1, "end-of-file line number");
    } else {
      Check(err.kind == ReadError::kConversion, "failure without a kind");
      Check(err.line == src.RecordNumber(), "conversion line number");
      Check(err.first_column >= 1 && err.last_column >= err.first_column - 1, "columns");
      Check(static_cast<size_t>(err.last_column) <= src.last().size(), "columns past the record");
    }
    Check(err.Detail().size() < 200, "message length");
    return 0;
  }
}
