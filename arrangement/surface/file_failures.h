#pragma once
// Files that an import or an export could not take, gathered while the work
// runs and shown to the user in one alert when it ends.
#include <mutex>
#include <string>
#include <vector>

namespace event_surface {

/// One file and why it failed, in words for the user.
struct file_failure
{
    std::string path;
    std::string reason;
};

/// Failures reported from several threads at once.
class file_failure_list
{
public:
    /// Any thread.
    void add(std::string path, std::string reason);
    void add(const std::vector<file_failure>& failures);
    /// A copy of what was reported, in the order it was reported. Any thread.
    std::vector<file_failure> failures() const;

private:
    mutable std::mutex mutex_;
    std::vector<file_failure> failures_;
};

/// The alert text: `intro`, then one line per failure with the file's name
/// and its reason; past `most_listed` failures, "and n more".
std::string failure_alert_text(const std::string& intro, const std::vector<file_failure>& failures,
                               std::size_t most_listed = 12);

/// The reason in a decoder's message "Unable to read ... file: <path>: reason",
/// or the whole message when it has no such form.
std::string reason_from_message(const std::string& message, const std::string& path);

} // namespace event_surface
