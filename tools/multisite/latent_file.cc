/*
 * Converts between the CSV rows of station pairs and one symmetric matrix per month and variable.
 * The parser first collects all rows, because the matrix size is known only once every station
 * name has been seen, then fills the matrices and sets pairs without a row to zero. The text and
 * path versions both feed the stream parser, which changes *out only on success. Whether a matrix
 * is positive definite is not checked here.
 */
#include "multisite/input_file.h"
#include "multisite/latent_file.h"


#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

namespace vork::multisite {

namespace {

// The carriage return is stripped as well, since getline leaves it on lines that end in CRLF.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Every comma separates; quotes have no meaning. Empty fields are kept, so a trailing comma adds a
// field and the row fails the count of five.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(Trim(cur));
  return out;
}

bool ParseNumber(const std::string& s, double* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *v = std::strtod(s.c_str(), &end);
  // strtod must use up the whole string, which refuses "0.5x". It also accepts "nan" and "inf",
  // hence the finite test: a NaN would pass the caller's range comparisons and look like an unset
  // pair.
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(*v);
}

}  // namespace

bool ParseLatentCorrelations(std::istream& in, const std::string& name, LatentCorrelations* out,
                             std::string* err) {
  struct Row {
    int month, slot;
    uint32_t a, b;  // 32 bytes a row: a large group's file has millions
    double value;
    int32_t line;
  };
  std::vector<Row> rows;
  std::map<std::string, size_t> index;
  LatentCorrelations c;
  std::string line;
  int32_t number = 0;
  bool header = false;
  auto fail = [&](const std::string& why) {
    *err = name + ": line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // A byte order mark would otherwise stick to "month" and make the header fail.
    if (number == 1 && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      line.erase(0, 3);
    }
    // Blank lines are skipped but still counted, so messages give the line an editor shows.
    if (Trim(line).empty()) continue;
    const std::vector<std::string> f = Fields(line);
    if (!header) {
      if (f.size() != 5 || f[0] != "month" || f[1] != "variable" || f[2] != "station_a" ||
          f[3] != "station_b" || f[4] != "latent") {
        return fail("the header must be month,variable,station_a,station_b,latent");
      }
      header = true;
      continue;
    }
    if (f.size() != 5) return fail(std::to_string(f.size()) + " fields; a row has 5");
    double month = 0, value = 0;
    // Compared as a number, so "1.0" passes as month 1 while "1.5" is refused.
    if (!ParseNumber(f[0], &month) || month != std::floor(month) || month < 1 || month > 12) {
      return fail("month \"" + f[0] + "\" is not 1-12");
    }
    int slot = -1;
    for (int s = 0; s < kSlotCount; ++s) {
      if (f[1] == kSlotNames[s]) slot = s;
    }
    if (slot < 0) {
      return fail("unknown variable \"" + f[1] +
                  "\" (occurrence, amount, tmax, tmin or radiation)");
    }
    if (f[2].empty() || f[3].empty()) return fail("a station name is empty");
    if (f[2] == f[3]) return fail("station " + f[2] + " paired with itself");
    if (!ParseNumber(f[4], &value) || value < -1.0 || value > 1.0) {
      return fail("latent correlation \"" + f[4] + "\" is not a number from -1 to 1");
    }
    size_t ab[2];
    for (int k = 0; k < 2; ++k) {
      // A known name keeps its index and emplace changes nothing; a new one gets the next. A first
      // row naming A and B gives them 0 and 1.
      auto [it, added] = index.emplace(f[2 + k], c.stations.size());
      if (added) c.stations.push_back(f[2 + k]);
      ab[k] = it->second;
    }
    rows.push_back({static_cast<int>(month), slot, static_cast<uint32_t>(ab[0]),
                    static_cast<uint32_t>(ab[1]), value, number});
  }
  // getline stops the loop alike at the end of the file and on a read error. Tested before the
  // header, so that a failed read is not reported as an empty file.
  if (in.bad()) {
    *err = name + ": cannot be read after line " + std::to_string(number) + " (" +
           std::strerror(errno ? errno : EIO) + ")";
    return false;
  }
  if (!header) {
    *err = name + ": empty; the header must be month,variable,station_a,station_b,latent";
    return false;
  }
  // Each row names two different stations, so this catches a file with a header and no rows.
  if (c.stations.size() < 2) {
    *err = name + ": names fewer than two stations";
    return false;
  }
  // Unset pairs are NaN until the rows are in: a pair met twice is found so.
  const size_t n = c.stations.size();
  for (auto& month : c.m) {
    for (Matrix& m : month) {
      m = Matrix(n, NAN);
      for (size_t i = 0; i < n; ++i) m(i, i) = 1.0;
    }
  }
  for (const Row& r : rows) {
    Matrix& m = c.m[r.month - 1][r.slot];
    // Both triangles are filled below, so a pair given again in reverse order is caught too: A,B
    // and then B,A in the same month and variable fails at the second row.
    if (!std::isnan(m(r.a, r.b))) {
      *err = name + ": line " + std::to_string(r.line) + ": the pair " + c.stations[r.a] + ", " +
             c.stations[r.b] + " is given twice for month " + std::to_string(r.month) + " and " +
             kSlotNames[r.slot];
      return false;
    }
    m(r.a, r.b) = m(r.b, r.a) = r.value;
  }
  for (int month = 1; month <= 12; ++month) {
    for (int s = 0; s < kSlotCount; ++s) {
      Matrix& m = c.m[month - 1][s];
      for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
          if (!std::isnan(m(a, b))) continue;
          m(a, b) = m(b, a) = 0.0;  // no row: independent
          // Only the first gap in month, variable and station order is described; later ones just
          // add to the count. A month and variable without rows for three stations adds 3.
          if (c.absent++ == 0) {
            c.first_absent = "month " + std::to_string(month) + ", " + kSlotNames[s] + ", " +
                             c.stations[a] + " and " + c.stations[b];
          }
        }
      }
    }
  }
  *out = std::move(c);
  return true;
}

bool ParseLatentCorrelations(const std::string& text, const std::string& name,
                             LatentCorrelations* out, std::string* err) {
  std::istringstream in(text);
  return ParseLatentCorrelations(in, name, out, err);
}

bool ReadLatentCorrelations(const std::string& path, LatentCorrelations* out, std::string* err) {
  // Read as a stream: the file of a large group runs to hundreds of MB.
  std::ifstream in;
  if (!OpenInputFile(path, &in, err)) return false;
  return ParseLatentCorrelations(in, path, out, err);
}

std::string FormatLatentCorrelations(const LatentCorrelations& c) {
  std::string out = "month,variable,station_a,station_b,latent\n";
  char buf[32];
  const size_t n = c.stations.size();
  for (int month = 1; month <= 12; ++month) {
    for (int s = 0; s < kSlotCount; ++s) {
      for (size_t a = 0; a < n; ++a) {
        // Each pair is written once, from the upper triangle. Pairs that had no row come out as
        // 0.0000, so reading the text back counts none as absent.
        for (size_t b = a + 1; b < n; ++b) {
          std::snprintf(buf, sizeof buf, "%.4f", c.m[month - 1][s](a, b));
          out += std::to_string(month) + "," + kSlotNames[s] + "," + c.stations[a] + "," +
                 c.stations[b] + "," + buf + "\n";
        }
      }
    }
  }
  return out;
}

}  // namespace vork::multisite
