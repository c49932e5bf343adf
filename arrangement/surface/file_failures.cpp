#include "arrangement/surface/file_failures.h"

#include <boost/filesystem/path.hpp>

namespace event_surface {

void file_failure_list::add(std::string path, std::string reason)
{
    std::lock_guard lock(mutex_);
    failures_.push_back({ std::move(path), std::move(reason) });
}

void file_failure_list::add(const std::vector<file_failure>& failures)
{
    std::lock_guard lock(mutex_);
    failures_.insert(failures_.end(), failures.begin(), failures.end());
}

std::vector<file_failure> file_failure_list::failures() const
{
    std::lock_guard lock(mutex_);
    return failures_;
}

std::string failure_alert_text(const std::string& intro, const std::vector<file_failure>& failures,
                               std::size_t most_listed)
{
    std::string text = intro;
    std::size_t listed = 0;
    for (const auto& failure : failures)
    {
        if (listed == most_listed)
            break;
        auto name = boost::filesystem::path(failure.path).filename().string();
        if (name.empty())
            name = failure.path;
        text += "\n\u2022 " + name + ": " + failure.reason;
        ++listed;
    }
    if (failures.size() > listed)
        text += "\nand " + std::to_string(failures.size() - listed) + " more";
    return text;
}

std::string reason_from_message(const std::string& message, const std::string& path)
{
    const std::string marker = path + ": ";
    const auto at = message.find(marker);
    if (at != std::string::npos && at + marker.size() < message.size())
        return message.substr(at + marker.size());
    return message;
}

} // namespace event_surface
