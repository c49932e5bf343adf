// Where the export folder chooser starts: beside the song's package, so that a
// typed name or a Return lands there, and in the home folder for a new song.
#include "arrangement/surface/loop_export.h"
#include "tests/support/environment.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

TEST(LoopExportStart, BesideTheSavedPackageElseHome)
{
    const auto songs = vyr::test::fresh_folder("export-start");
    const auto package = songs / "Groove.vyr";
    boost::filesystem::create_directories(package);
    const std::string home = "/home/someone";
    const struct
    {
        const char* what;
        bool is_new;
        std::string package;
        std::string expected;
    } cases[] = {
        { "a saved song", false, package.string(), songs.string() },
        { "a new song in its temporary package", true, package.string(), home },
        { "a song whose folder is gone", false, (songs / "gone" / "Old.vyr").string(), home },
        { "no package", false, "", home },
    };
    for (const auto& c : cases)
        EXPECT_EQ(event_surface::loop_export_start_folder(c.is_new, c.package, home), c.expected) << c.what;
}
