#include "tests/support/environment.h"

#include "base/main_loop.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace vyr::test {

namespace {
fs::path sandboxFolder;
std::atomic<int> freshCount { 0 };
}

scoped_environment::scoped_environment()
{
    // A test program started by another test (a death test's child, say) makes
    // its sandbox inside its parent's, so the parent's clean-up removes it even
    // when the child dies.
    const char* parent = std::getenv("VYR_TEST_SANDBOX");
    boost::system::error_code error;
    std::string pattern = parent != nullptr && fs::is_directory(parent, error) ? std::string(parent) + "/child-XXXXXX"
                                                                                : std::string("/tmp/vyr-test-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make the test sandbox");
    folder_ = pattern;
    sandboxFolder = folder_;
    ::setenv("VYR_TEST_SANDBOX", folder_.c_str(), 1);
    fs::create_directories(folder_ / "home");
    fs::create_directories(folder_ / "config");
    fs::create_directories(folder_ / "tmp");
    ::setenv("HOME", (folder_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    ::setenv("VYR_RESOURCES", VYR_TEST_RESOURCE_DIR, 0);
}

scoped_environment::~scoped_environment()
{
    boost::system::error_code ignored;
    fs::remove_all(folder_, ignored);
}

fs::path sandbox()
{
    return sandboxFolder;
}

fs::path fresh_folder(const std::string& hint)
{
    const auto folder = sandboxFolder / "work" / (hint + "-" + std::to_string(++freshCount));
    fs::create_directories(folder);
    return folder;
}

void copy_folder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from))
    {
        const auto target = to / fs::relative(entry.path(), from);
        if (fs::is_directory(entry.status()))
            fs::create_directories(target);
        else
            fs::copy_file(entry.path(), target);
    }
}

fs::path fixture(const std::string& relative)
{
    return fs::path(VYR_FIXTURES_DIR) / relative;
}

bool run_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return platform::main_loop::instance()->run_until(done, timeout);
}

void run_main_loop_for(std::chrono::milliseconds duration)
{
    platform::main_loop::instance()->run_until([] { return false; }, duration);
}

} // namespace vyr::test
