// Every command line and script the documents show runs as shown, against
// this build: README.md, docs/*.md and the manual page's examples.
//
// How a Markdown block is taken:
// - ```sh: commands, run by bash (-e, pipefail) from a scratch folder laid
//   out as the repository after the build: build/ is this build, examples/,
//   tools/, panel_host/ ... are the sources, docs/ is an empty folder to
//   write in, and HOME is a fresh folder (~/gauge-kit lands there). The
//   block must exit 0 within two minutes.
// - ```script: a script. Its first line, a comment, says how it runs: a
//   command line from its panel-host word on, whose last word is the
//   script's file (`# the clock: build/bin/panel-host run
//   build/gauges/Corvel1.gau Clock clock.script`). The block is written to
//   that file and the command must exit 0: every expect holds. A script block
//   without that line must be part of a script under examples/.
// - `<!-- not run: WHY -->` on the line before a fence leaves that block out:
//   for what needs FlightGear, a network peer, root, or a build of its own
//   that other tests make (tools/test-all, tools/test-kit). Keep them few.
// - Any other block (text, json, cpp, cmake, none) is shown, not run; one
//   without a language that starts with build/bin/panel-host or tools/ is an
//   error (commands belong in ```sh).
// The blocks of a document run in order in one folder, so a block may use
// what an earlier one wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "markdown_blocks.h"

namespace {

namespace fs = std::filesystem;
using docs_tests::Block;

constexpr const char* kTimeLimit = "120";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A document and the blocks of it that run.
struct Document {
  std::string name;  // as the repository names it: README.md, docs/output.md
  std::vector<Block> blocks;
};

void PrintTo(const Document& document, std::ostream* os) {
  *os << document.name;
}

// The manual page's examples (packaging/panel-host.h2m, between .nf and .fi
// under [EXAMPLES]) as one sh block; they run in a gauge author's folder.
Document manual_examples() {
  const std::vector<std::string> lines =
      docs_tests::lines_of(read_file(fs::path(SOURCE_DIR) / "packaging/panel-host.h2m"));
  Document manual{"packaging/panel-host.h2m", {}};
  bool in_examples = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("[")) in_examples = lines[i] == "[EXAMPLES]";
    if (!in_examples || lines[i] != ".nf") continue;
    Block block{"sh", "", static_cast<int>(i + 1), ""};
    for (++i; i < lines.size() && lines[i] != ".fi"; ++i) block.text += lines[i] + "\n";
    manual.blocks.push_back(block);
  }
  return manual;
}

std::vector<Document> documents() {
  std::vector<Document> all;
  std::vector<std::string> names = {"README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "docs"))
    if (entry.path().extension() == ".md") names.push_back("docs/" + entry.path().filename().string());
  std::sort(names.begin() + 1, names.end());
  for (const std::string& name : names)
    all.push_back({name, docs_tests::fenced_blocks(read_file(fs::path(SOURCE_DIR) / name))});
  all.push_back(manual_examples());
  return all;
}

// A fresh scratch folder for a document, with its HOME.
fs::path scratch_folder(const Document& document) {
  std::string name = document.name;
  std::replace(name.begin(), name.end(), '/', '_');
  const fs::path folder = fs::path(SCRATCH_DIR) / name;
  fs::remove_all(folder);
  fs::create_directories(folder / "home");
  return folder;
}

// The scratch folder laid out as the repository after the build (see above).
void add_repository(const fs::path& folder) {
  fs::create_directories(folder / "docs");
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR)) {
    const std::string entry_name = entry.path().filename().string();
    if (entry_name.starts_with("build") || entry_name.starts_with(".") || entry_name == "docs") continue;
    fs::create_directory_symlink(entry.path(), folder / entry_name);
  }
  fs::create_directory_symlink(BUILD_DIR, folder / "build");
}

// The manual's examples name modules and a script in the current folder, as
// a gauge author has them; panel-host is on the PATH.
void add_authors_files(const fs::path& folder) {
  fs::create_directories(folder / "build");
  fs::create_directory_symlink(fs::path(BUILD_DIR) / "bin", folder / "build/bin");
  for (const auto& entry : fs::directory_iterator(fs::path(BUILD_DIR) / "gauges"))
    if (entry.path().extension() == ".gau")
      fs::create_symlink(entry.path(), folder / entry.path().filename());
  fs::create_symlink(FIRST_GAUGE_MODULE, folder / "FirstGauge.gau");
  fs::create_directory_symlink(fs::path(SOURCE_DIR) / "examples/first_gauge/tests", folder / "tests");
}

std::vector<std::string> example_scripts() {
  std::vector<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".script") scripts.push_back(read_file(entry.path()));
  return scripts;
}

// The command of a script block's first line (from its panel-host word on),
// or "" when the line names none.
std::string script_command(const std::string& script) {
  const std::string first = script.substr(0, script.find('\n'));
  const std::size_t host = first.find("panel-host ");
  if (!first.starts_with("#") || host == std::string::npos) return "";
  const std::size_t word = first.find_last_of(" \t", host);
  return first.substr(word == std::string::npos ? 0 : word + 1);
}

struct Outcome {
  int status;
  std::string output;  // standard output and error
};

Outcome run_in(const fs::path& folder, const std::string& commands, int number) {
  const fs::path file = folder / (".block" + std::to_string(number) + ".sh");
  std::ofstream(file) << commands;
  const std::string bin = (folder / "build/bin").string();
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // The fonts' cache stays where it was: a fresh HOME would rebuild it.
  const std::string cache_folder = cache != nullptr  ? cache
                                   : home != nullptr ? std::string(home) + "/.cache"
                                                     : "";
  const gauges_tests::CommandResult result = gauges_tests::run_command(
      "cd " + gauges_tests::shell_quote(folder.string()) +
      " && env HOME=" + gauges_tests::shell_quote((folder / "home").string()) +
      " XDG_CACHE_HOME=" + gauges_tests::shell_quote(cache_folder) +
      " PATH=" + gauges_tests::shell_quote(bin) + ":\"$PATH\" timeout --kill-after=5 " + kTimeLimit +
      " bash -e -o pipefail " + gauges_tests::shell_quote(file.string()) + " 2>&1 </dev/null");
  return {result.status, result.output};
}

std::string last_lines(const std::string& output) {
  const std::vector<std::string> lines = docs_tests::lines_of(output);
  std::string tail;
  for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
    tail += lines[i] + "\n";
  return tail;
}

class DocumentExamples : public testing::TestWithParam<Document> {};

TEST_P(DocumentExamples, RunAsShown) {
  const Document& document = GetParam();
  const fs::path folder = scratch_folder(document);
  if (document.name.ends_with(".h2m"))
    add_authors_files(folder);
  else
    add_repository(folder);
  const std::vector<std::string> scripts = example_scripts();
  int number = 0;
  for (const Block& block : document.blocks) {
    const std::string where = document.name + ":" + std::to_string(block.line);
    // Commands in a block without a language would not be run: label them.
    EXPECT_FALSE(block.language.empty() &&
                 (block.text.starts_with("build/bin/panel-host ") || block.text.starts_with("tools/")))
        << where << ": a block of commands without a language; label it ```sh";
    if (!block.not_run.empty() || (block.language != "sh" && block.language != "script")) continue;
    std::string commands = block.text;
    if (block.language == "script") {
      const std::string command = script_command(block.text);
      if (command.empty()) {
        const bool quoted = std::any_of(scripts.begin(), scripts.end(), [&](const std::string& script) {
          return script.find(block.text) != std::string::npos;
        });
        EXPECT_TRUE(quoted)
            << where
            << ": this script block neither says how it runs (a first line `# ... panel-host run "
               "... FILE`) nor is part of a script under examples/:\n"
            << block.text;
        continue;
      }
      const std::string file = command.substr(command.find_last_of(' ') + 1);
      std::ofstream(folder / file) << block.text;
      commands = command + "\n";
    }
    const Outcome outcome = run_in(folder, commands, ++number);
    EXPECT_EQ(outcome.status, 0) << where << ": this " << block.language << " block exits " << outcome.status
                                 << " (124: it did not end within " << kTimeLimit << " s):\n"
                                 << commands << "It printed (the last lines):\n"
                                 << last_lines(outcome.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentExamples, testing::ValuesIn(documents()), [](const auto& parameter) {
  std::string name = parameter.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// Relative links and pictures resolve in the repository too (the install
// test checks them where they are installed). host-catalogue.md is written
// by the build, into the installed guides only.
TEST(DocumentLinks, ResolveInTheRepository) {
  const std::regex link(R"(\]\(([^)#\s]*)[^)]*\))");
  for (const Document& document : documents()) {
    if (!document.name.ends_with(".md")) continue;
    const fs::path file = fs::path(SOURCE_DIR) / document.name;
    const std::string text = read_file(file);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), link); match != std::sregex_iterator();
         ++match) {
      const std::string target = (*match)[1];
      if (target.empty() || target.find(':') != std::string::npos || target == "host-catalogue.md") continue;
      EXPECT_TRUE(fs::exists(file.parent_path() / target))
          << document.name << " links " << target << ", which does not exist";
    }
  }
}

TEST(DocumentExamples, ScriptBlocksNameTheirCommand) {
  EXPECT_EQ(script_command(
                "# the clock: build/bin/panel-host run build/gauges/Corvel1.gau Clock c.script\nset 1 2\n"),
            "build/bin/panel-host run build/gauges/Corvel1.gau Clock c.script");
  EXPECT_EQ(script_command("set 1 2\n# panel-host run A B c.script\n"), "");
}

TEST(DocumentExamples, NotRunMarksNeedTheLineBeforeTheFence) {
  const std::vector<Block> blocks =
      docs_tests::fenced_blocks("<!-- not run: needs FlightGear -->\n```sh\nfgfs\n```\n\n```sh\nls\n```\n");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].not_run, "needs FlightGear");
  EXPECT_EQ(blocks[1].not_run, "");
}

}  // namespace
