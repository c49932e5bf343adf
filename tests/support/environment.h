#pragma once
// Test isolation and helpers shared by the test programs.
#include <boost/filesystem/path.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace vyr::test {

/// Points HOME, XDG_CONFIG_HOME and TMPDIR at a fresh folder for the test
/// program's lifetime and removes it afterwards.
class scoped_environment
{
public:
    scoped_environment();
    ~scoped_environment();
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

private:
    boost::filesystem::path folder_;
};

/// The folder of this test program's isolated environment.
boost::filesystem::path sandbox();

/// A new empty folder inside the sandbox.
boost::filesystem::path fresh_folder(const std::string& hint);

/// Copies a folder and everything below it to `to`, which is created.
void copy_folder(const boost::filesystem::path& from, const boost::filesystem::path& to);

/// A file of the shared fixtures folder.
boost::filesystem::path fixture(const std::string& relative);

/// Runs the main loop until `done` answers true; false on timeout.
bool run_main_loop_until(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// Runs the main loop for a while.
void run_main_loop_for(std::chrono::milliseconds duration);

} // namespace vyr::test
