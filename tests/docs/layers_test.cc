// The layering of CONTRIBUTING.md, held over every #include "..." of src/,
// tools/ and bench/: common < generators < params, simulation < driver <
// tools, bench; params and simulation apart; the program includes no tool;
// no include through ".." or of a test's header (bench: the tests' support
// library only); the tools' folders include one another without a cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vork {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> kProgramRank = {
    {"common", 0}, {"generators", 1}, {"params", 2}, {"simulation", 2}, {"driver", 3}};

// Each quoted include of a source file under `top`: {file, folder, include}.
struct Include {
  std::string file, folder, name;
};
std::vector<Include> Includes(const fs::path& root, const std::string& top) {
  std::vector<Include> includes;
  for (const auto& e : fs::recursive_directory_iterator(root / top)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cc" && ext != ".cpp") continue;
    const fs::path rel = fs::relative(e.path(), root);
    const std::string folder = top == "bench" ? top : (++rel.begin())->string();
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const size_t end = line.find('"', 10);
      if (end != std::string::npos)
        includes.push_back({rel.string(), folder, line.substr(10, end - 10)});
    }
  }
  return includes;
}

TEST(Layers, EveryIncludeLooksDown) {
  const fs::path root(VORK_SOURCE_DIR);
  std::vector<std::string> faults;
  std::map<std::string, std::set<std::string>> tool_uses;  // tools/X includes tools/Y
  for (const char* top : {"src", "tools", "bench"}) {
    for (const Include& inc : Includes(root, top)) {
      const std::string where = inc.file + ": \"" + inc.name + "\"";
      const size_t slash = inc.name.find('/');
      if (inc.name.rfind("..", 0) == 0) {
        faults.push_back(where + " through \"..\"");
        continue;
      }
      if (slash == std::string::npos) {  // beside the file
        if (!fs::exists((root / inc.file).parent_path() / inc.name)) {
          faults.push_back(where + " is not beside it");
        }
        continue;
      }
      const std::string first = inc.name.substr(0, slash);
      const auto rank = kProgramRank.find(first);
      if (rank != kProgramRank.end()) {
        const auto own = kProgramRank.find(inc.folder);
        if (std::string(top) == "src" && first != inc.folder && rank->second >= own->second) {
          faults.push_back(where + ": src/" + inc.folder + " may not include src/" + first);
        }
      } else if (fs::is_directory(root / "tools" / first)) {
        if (std::string(top) == "src") faults.push_back(where + ": the program includes a tool");
        if (std::string(top) == "tools" && first != inc.folder) tool_uses[inc.folder].insert(first);
      } else if (!(first == "support" && std::string(top) == "bench")) {
        faults.push_back(where + ": outside the program and the tools");
      }
    }
  }
  // The tools' folders that include each other do so without a cycle.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::function<void(const std::string&, std::string)> visit = [&](const std::string& tool,
                                                                   std::string path) {
    state[tool] = 1;
    for (const std::string& used : tool_uses[tool]) {
      if (state[used] == 1) faults.push_back("tools include each other: " + path + " -> " + used);
      if (state[used] == 0) visit(used, path + " -> " + used);
    }
    state[tool] = 2;
  };
  for (const auto& [tool, uses] : tool_uses) {
    if (state[tool] == 0) visit(tool, tool);
  }
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return all;
  }();
}

}  // namespace
}  // namespace vork
