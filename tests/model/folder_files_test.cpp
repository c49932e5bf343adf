#include "model/folder_files.h"
#include "tests/model/media_tools.h"
#include "tests/support/environment.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

TEST(FolderFiles, OnlyTheRegularFilesDirectlyInTheFolderAreListed)
{
    const auto folder = vyr::test::fresh_folder("listing");
    for (const auto* name : { "a.wav", ".hidden.tmp", "sub/inner.wav" })
    {
        fs::create_directories((folder / name).parent_path());
        vyr::test::write_bytes(folder / name, { 1 });
    }
    fs::create_symlink(folder / "a.wav", folder / "link.wav");
    fs::create_symlink(folder / "missing", folder / "dangling.wav");

    std::vector<std::string> names;
    boost::system::error_code error;
    Utility::for_each_regular_file(folder, [&](std::string_view name) { names.emplace_back(name); }, error);
    EXPECT_FALSE(error) << error.message();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { ".hidden.tmp", "a.wav" }));

    Utility::for_each_regular_file(folder / "no such folder", [&](std::string_view) { ADD_FAILURE(); }, error);
    EXPECT_EQ(error.value(), ENOENT);
    Utility::for_each_regular_file(folder / "a.wav", [&](std::string_view) { ADD_FAILURE(); }, error);
    EXPECT_EQ(error.value(), ENOTDIR);
}

} // namespace
