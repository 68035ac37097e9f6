// `panel-host import` as users run it: the script on stdout or in a file,
// messages on stderr, exit 2 with FILE:LINE for a bad protocol file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "flightgear_packing.h"

namespace panel_host::feeds {
namespace {

// status is the exit code, or -1 if the command didn't exit normally; out and err are what it
// wrote to stdout and stderr.
struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the PANEL_HOST binary through the shell with its output redirected to files, then reads
// them back. A missing output file makes file_bytes throw.
CommandRun panel_host(const std::string& arguments) {
  // Test cases run as parallel processes: each keeps its own output files.
  const std::string base = OUTPUT_DIR "/cli-" + std::to_string(::getpid());
  const std::string out = base + ".out";
  const std::string err = base + ".err";
  // The arguments are pasted into one shell command line, so the shell splits them at spaces.
  const int code = std::system((PANEL_HOST " " + arguments + " >" + out + " 2>" + err).c_str());
  return {WIFEXITED(code) ? WEXITSTATUS(code) : -1, testing::file_bytes(out), testing::file_bytes(err)};
}

// Runs the same import twice. With -o, stdout stays empty and the script goes only to the file.
// Without -o, stdout holds exactly the file's bytes. Both runs print the same summary on stderr.
TEST(ImportCommand, WritesTheScriptToAFileOrStandardOutput) {
  const std::string arguments =
      "import --protocol " FLIGHTGEAR_DIR "/panel-vars.xml " FLIGHTGEAR_DIR "/flight1.raw";
  const std::string summary = "panel-host: " FLIGHTGEAR_DIR
                              "/flight1.raw: 6565 records read, 0 skipped; the script lasts 343.800 s\n";
  const std::string file = OUTPUT_DIR "/flight1.script";
  const CommandRun to_file = panel_host(arguments + " -o " + file);
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(to_file.err, summary);

  const CommandRun to_stdout = panel_host(arguments);
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.err, summary);
  EXPECT_EQ(to_stdout.out, testing::file_bytes(file));
  // Spot-checks one set line for variable 74 inside the script.
  EXPECT_NE(to_stdout.out.find("\nset 74 2964.54\n"), std::string::npos);
}

TEST(ImportCommand, BadProtocolFileExitsTwoNamingTheLine) {
  const std::string protocol = OUTPUT_DIR "/cli-bad.xml";
  std::ofstream(protocol) << "<PropertyList><generic><output>\n<chunk><type>quad</type></chunk>\n"
                             "</output></generic></PropertyList>\n";
  const CommandRun run = panel_host("import --protocol " + protocol + " " FLIGHTGEAR_DIR "/flight1.raw");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "panel-host: " + protocol +
                ":2: chunk 'at line 2': unknown type 'quad' (bool, byte, word, int, fixed, float, double "
                "or string)\n");
}

}  // namespace
}  // namespace panel_host::feeds
