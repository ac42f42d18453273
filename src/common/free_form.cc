// Free-form reading: values separated by blanks, commas and record ends.
#include <cstring>
#include <string>

#include "common/layout.h"
#include "common/layout_items.h"

namespace vork {

namespace {

// A tab separates like a blank: run lists are edited by hand.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == '/'; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }

struct FreeReader {
  RecordSource* src;
  ReadError* err;
  std::string_view rec{};
  size_t p = 0;

  bool Next() {
    if (!src->NextRecord(&rec)) {
      err->kind = ReadError::kEndOfFile;
      err->line = src->RecordNumber() + 1;
      return false;
    }
    p = 0;
    return true;
  }
  bool AtEnd() const { return p >= rec.size(); }
  char Peek() const { return p < rec.size() ? rec[p] : '\0'; }
  void SkipBlanks() {
    while (p < rec.size() && IsBlank(rec[p])) ++p;
  }

  // A value starting at p into *tok; p moves past it. A quoted text ends at
  // its closing quote, or at the record end when the quote is not closed.
  void Token(std::string* tok, bool* quoted) {
    tok->clear();
    *quoted = IsQuote(Peek());
    if (!*quoted) {
      size_t start = p;
      while (p < rec.size() && !IsSeparator(rec[p])) ++p;
      tok->assign(rec.substr(start, p - start));
      return;
    }
    char q = rec[p++];
    while (p < rec.size()) {
      char c = rec[p++];
      if (c == q) {
        if (Peek() != q) return;
        ++p;  // a doubled quote stands for one
      }
      tok->push_back(c);
    }
  }

  bool Fail(size_t start, size_t end) {
    err->kind = ReadError::kConversion;
    err->line = src->RecordNumber();
    err->first_column = static_cast<int32_t>(start + 1);
    err->last_column = static_cast<int32_t>(end);
    err->field.assign(rec.substr(start, end - start));
    return false;
  }
};

}  // namespace

bool ReadFree(RecordSource* src, std::initializer_list<In> values, ReadError* err) {
  *err = ReadError();
  FreeReader rd{src, err};
  if (!rd.Next()) return false;
  std::string tok;
  bool quoted = false;
  bool null = false;        // the pending value is empty
  int32_t repeat_left = 0;  // copies of the pending value still to store
  size_t tok_start = 0, tok_end = 0;
  // A value was read and its separator not yet seen: a comma met now
  // belongs to that value instead of making an empty one.
  bool after_value = false;
  for (const In& v : values) {
    for (int32_t k = 0; k < v.count(); ++k) {
      if (repeat_left == 0) {
        for (;;) {
          rd.SkipBlanks();
          if (rd.AtEnd()) {
            if (!rd.Next()) return false;
            continue;
          }
          if (rd.Peek() == ',' && after_value) {
            ++rd.p;
            after_value = false;
            continue;
          }
          break;
        }
        char c = rd.Peek();
        if (c == '/') return true;
        tok_start = rd.p;
        repeat_left = 1;
        null = false;
        if (c == ',') {
          ++rd.p;
          null = true;
        } else {
          // r*v and r*: the digits before a star are a repeat count.
          size_t q = rd.p;
          int64_t r = 0;
          while (q < rd.rec.size() && rd.rec[q] >= '0' && rd.rec[q] <= '9') {
            if (r <= 2147483647LL) r = r * 10 + (rd.rec[q] - '0');
            ++q;
          }
          if (q > rd.p && q < rd.rec.size() && rd.rec[q] == '*') {
            if (r < 1 || r > 2147483647LL) return rd.Fail(tok_start, q + 1);
            repeat_left = static_cast<int32_t>(r);
            rd.p = q + 1;
            null = rd.AtEnd() || IsSeparator(rd.Peek());
          }
          if (!null) rd.Token(&tok, &quoted);
          tok_end = rd.p;
          after_value = true;
        }
      }
      --repeat_left;
      if (null) continue;
      switch (v.kind()) {
        case In::kInt:
          if (quoted || !ParseIntField(tok.data(), static_cast<int32_t>(tok.size()), v.IntAt(k))) {
            return rd.Fail(tok_start, tok_end);
          }
          break;
        case In::kReal:
          if (quoted || !ParseRealField(tok.data(), static_cast<int32_t>(tok.size()), 0, v.RealAt(k))) {
            return rd.Fail(tok_start, tok_end);
          }
          break;
        case In::kText: {
          size_t len = static_cast<size_t>(v.TextLength());
          char* dst = v.TextPtr();
          std::memset(dst, ' ', len);
          std::memcpy(dst, tok.data(), tok.size() < len ? tok.size() : len);
          break;
        }
      }
    }
  }
  return true;
}

}  // namespace vork
