// Parsing a layout string into its flat item list.
#include "common/layout.h"

#include <cctype>
#include <stdexcept>

#include "common/layout_items.h"

namespace vork {

namespace {

// Repeat counts and widths above this are typing errors, and keep the
// expanded item list small.
constexpr int32_t kMaxNumber = 100000;
// Compared before any copies are made, so nested counts such as 1000(1000(I4)) fail on the
// product, 1000 * 1000, instead of filling memory first.
constexpr size_t kMaxItems = 100000;

// Recursive descent over one cursor, p_: List and Item call each other for nested groups. Groups
// leave no item of their own; their repeats are written out in full, so readers and writers walk a
// plain array. Errors throw from Fail.
class Parser {
 public:
  Parser(std::string_view text, std::vector<LayoutItem>* items) : s_(text), items_(items) {}

  // Parses the whole layout and returns the reversion point.
  int32_t Parse() {
    SkipBlanks();
    Expect('(');
    SkipBlanks();
    if (Peek() == ')') {
      ++p_;
    } else {
      List(/*top=*/true);
      Expect(')');
    }
    SkipBlanks();
    if (p_ != s_.size()) Fail("text after the closing parenthesis");
    return reversion_;
  }

 private:
  // Items up to (not including) the closing parenthesis of the list. Items
  // are separated by commas; a slash separates by itself.
  void List(bool top) {
    // What came before decides what may follow: a comma needs an item or a slash before it, and a
    // closing parenthesis may not follow a comma. The empty layout "()" is dealt with in Parse, as
    // kStart is an error here.
    enum { kStart, kItem, kComma, kSlash } last = kStart;
    for (;;) {
      SkipBlanks();
      char c = Peek();
      if (c == '/') {
        ++p_;
        items_->push_back(LayoutItem(LayoutItem::kSlash));
        last = kSlash;
      } else if (c == ',') {
        if (last == kStart || last == kComma) Fail("empty item");
        ++p_;
        last = kComma;
      } else if (c == ')') {
        if (last == kStart) Fail("empty group");
        if (last == kComma) Fail("empty item");
        return;
      } else if (c == '\0') {
        Fail("missing closing parenthesis");
      } else {
        if (last == kItem) Fail("missing comma");
        Item(top);
        last = kItem;
      }
    }
  }

  void Item(bool top) {
    char c = Peek();
    // Tested before the repeat count, so 3"ab" ends as an unknown item; 3("ab") repeats a literal.
    if (c == '"' || c == '\'') {
      Literal(c);
      return;
    }
    int32_t repeat = 1;
    bool has_repeat = false;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      repeat = Number();
      has_repeat = true;
      SkipBlanks();
      c = Peek();
    }
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == '(') {
      ++p_;
      if (repeat < 1) Fail("zero repeat count");
      size_t start = items_->size();
      // A later top-level group overwrites this, so the last one wins, and nested groups leave it
      // alone. In (I4,2(F6.2),3(A2)) it ends as 3, the first of the three A2 items.
      if (top) reversion_ = static_cast<int32_t>(start);
      List(/*top=*/false);
      Expect(')');
      size_t end = items_->size();
      if ((end - start) * static_cast<size_t>(repeat) > kMaxItems) Fail("too many items");
      for (int32_t r = 1; r < repeat; ++r) {
        // Indexed afresh for each copy because push_back may move the array; end stays fixed, so
        // the source remains the first pass.
        for (size_t k = start; k < end; ++k) items_->push_back((*items_)[k]);
      }
      return;
    }
    ++p_;
    LayoutItem item(LayoutItem::kSkip);
    switch (u) {
      case 'X':
        // The number before X is its width, not a repeat count.
        item.type = LayoutItem::kSkip;
        // 5X becomes one item of width 5, and the return keeps it out of the repeat loop below.
        item.width = has_repeat ? repeat : 1;
        items_->push_back(item);
        return;
      case 'T':
        if (has_repeat) Fail("repeat count before T");
        item.type = LayoutItem::kTab;
        item.width = Number();
        // Columns count from one; reading and writing use width - 1 as an unsigned position, which
        // 0 would wrap.
        if (item.width < 1) Fail("column 0");
        break;
      case 'I':
        item.type = LayoutItem::kInt;
        item.width = Width();
        break;
      case 'F':
        item.type = LayoutItem::kReal;
        item.width = Width();
        Expect('.');
        // Number rather than Width, since F5.0 is valid.
        item.decimals = Number();
        break;
      case 'A':
        // No blanks are skipped here: "A 5" gives a full-length A, then fails on a missing comma
        // at the 5.
        if (std::isdigit(static_cast<unsigned char>(Peek()))) {
          item.type = LayoutItem::kText;
          item.width = Width();
        } else {
          item.type = LayoutItem::kTextAll;
        }
        break;
      default:
        // Back onto the offending character, so that the reported offset points at it.
        --p_;
        Fail("unknown item");
    }
    if (repeat < 1) Fail("zero repeat count");
    if (items_->size() + static_cast<size_t>(repeat) > kMaxItems) Fail("too many items");
    for (int32_t r = 0; r < repeat; ++r) items_->push_back(item);
  }

  void Literal(char quote) {
    LayoutItem item(LayoutItem::kLiteral);
    ++p_;
    for (;;) {
      if (p_ >= s_.size()) Fail("unclosed literal");
      char c = s_[p_++];
      if (c == quote) {
        if (Peek() != quote) break;
        ++p_;  // a doubled quote stands for one
      }
      item.literal.push_back(c);
    }
    items_->push_back(std::move(item));
  }

  int32_t Width() {
    int32_t w = Number();
    if (w < 1) Fail("zero width");
    return w;
  }

  int32_t Number() {
    SkipBlanks();
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("number expected");
    int32_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      n = n * 10 + (s_[p_++] - '0');
      // Checked after every digit, so n stays below 1000010 and cannot overflow.
      if (n > kMaxNumber) Fail("number too large");
    }
    return n;
  }

  // The end of the text reads as '\0', which is no digit, quote or separator, so callers need no
  // bounds check.
  char Peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }
  void SkipBlanks() {
    while (p_ < s_.size() && s_[p_] == ' ') ++p_;
  }
  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++p_;
  }
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::invalid_argument("bad layout " + std::string(s_) + ": " + why + " at offset " +
                                std::to_string(p_));
  }

  std::string_view s_;
  size_t p_ = 0;
  std::vector<LayoutItem>* items_;
  int32_t reversion_ = 0;
};

}  // namespace

Layout::Layout(std::string_view text) : text_(text), items_(new std::vector<LayoutItem>) {
  try {
    reversion_ = Parser(text_, items_).Parse();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the list is freed here.
    delete items_;
    throw;
  }
  for (size_t k = 0; k < items_->size(); ++k) {
    const LayoutItem& it = (*items_)[k];
    // Without data from the reversion point on, another pass could take no value and would repeat
    // without end; Read and Write test this flag before reverting.
    if (it.IsData() && k >= static_cast<size_t>(reversion_)) reversion_has_data_ = true;
    // Every move, field and record end, as if none overlapped; a full-length
    // text adds its own length when written.
    pass_bound_ += it.type == LayoutItem::kLiteral ? it.literal.size()
                   : it.type == LayoutItem::kSlash ? 2
                   : it.type == LayoutItem::kTextAll ? 0
                                                     : static_cast<size_t>(it.width);
  }
  // Needs the finished item list, so it comes after parsing.
  CompileFixed();
}

Layout::~Layout() { delete items_; }

std::string ReadError::Detail() const {
  std::string s = "line " + std::to_string(line);
  if (kind == kConversion) {
    // A free-form value can be as long as its line: show its start only.
    constexpr size_t kShown = 40;
    // Columns count from one. Reader::Fail pads the field with blanks to its full width, so the
    // quoted text matches the column range unless it is cut.
    s += ", columns " + std::to_string(first_column) + "-" + std::to_string(last_column) + ": \"" +
         (field.size() > kShown ? field.substr(0, kShown) + "..." : field) + "\"";
  }
  return s;
}

}  // namespace vork
