// The set-up of scripts/common.sh on a lab machine where another package operation holds apt's
// locks, run against stand-ins for apt-get, dpkg-query and sudo that note how they were called.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

void WriteScript(const std::string& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

TEST(SetUpScript, WaitsForTheLockOfThePackageListsAndInstallsOnlyWhatIsMissing) {
  const std::string folder = testing::TempDir() + "setup_script_test/";
  fs::remove_all(folder);
  fs::create_directories(folder + "bin");
  // Two of the three packages are installed.
  WriteScript(folder + "bin/dpkg-query",
              "case \"$3\" in cmake|g++) printf 'install ok installed' ;; esac\n");
  WriteScript(folder + "bin/sudo", "exec \"$@\"\n");
  // No package lists yet, and an update at work holds their lock for the first try.
  WriteScript(folder + "bin/apt-get",
              "echo \"$*\" >> \"$STATE/calls\"\n"
              "case \"$*\" in\n"
              "  *update*)\n"
              "    [ \"$LC_ALL\" = C ] || { echo 'LC_ALL is not C' >&2; exit 1; }\n"
              "    if [ ! -e \"$STATE/locked-once\" ]; then\n"
              "      touch \"$STATE/locked-once\"\n"
              "      echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process "
              "4242 (apt-get)' >&2\n"
              "      exit 100\n"
              "    fi\n"
              "    touch \"$STATE/lists\" ;;\n"
              "  *install*) [ -e \"$STATE/lists\" ] || exit 100 ;;\n"
              "esac\n");
  // This file is tests/setup_script_test.cpp of the source tree.
  const std::string common = (fs::path(OSC_SOURCE_DIR) / "scripts" / "common.sh").string();
  const testing_support::Finished run = testing_support::RunProgramFile(
      "/usr/bin/env",
      {"PATH=" + folder + "bin:/usr/bin:/bin", "STATE=" + folder, "bash", "-c",
       "source '" + common + "' && ensure_packages cmake g++ libpng-dev"},
      folder + "run");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Waiting for another package operation to release the package lists: "
                         "held by process 4242 (apt-get)"),
            std::string::npos)
      << run.err;
  // Install, which waits for dpkg's lock itself; the update tried again; install again.
  const std::string install = "-o DPkg::Lock::Timeout=600 install -y -q libpng-dev\n";
  EXPECT_EQ(ReadFile(folder + "calls"), install + "update -q\nupdate -q\n" + install);
}

}  // namespace
