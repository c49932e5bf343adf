#include "arrangement/surface/loop_export_writer.h"

#include "model/clip.h"

#include <boost/filesystem/operations.hpp>

#include <set>

namespace event_surface {

namespace fs = boost::filesystem;

namespace {

bool exists_on_disk(const fs::path& path)
{
    boost::system::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_not_found;
}

/// A name that can only mean a file directly inside the folder.
bool stays_inside(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\0') == std::string::npos;
}

} // namespace

existing_files_question existing_files_question_for(const std::vector<std::string>& names)
{
    existing_files_question question;
    question.title = names.size() == 1 ? "Replace Existing File?" : "Replace Existing Files?";
    if (names.size() == 1)
        question.text = "\"" + names.front() + "\" already exists in this folder. Replace it, or keep both and "
                        "give the new file another name?";
    else
    {
        question.text = std::to_string(names.size()) + " files already exist in this folder:";
        constexpr std::size_t listed = 8;
        for (std::size_t i = 0; i < names.size() && i < listed; ++i)
            question.text += "\n\u2022 " + names[i];
        if (names.size() > listed)
            question.text += "\nand " + std::to_string(names.size() - listed) + " more";
        question.text += "\nReplace them, or keep both and give the new files other names?";
    }
    question.buttons = { "Replace", "Keep Both", "Cancel" };
    return question;
}

loop_export_outcome write_loop_export(const std::string& folder, std::vector<loop_export_entry> entries,
                                      const std::function<existing_files_answer(const std::vector<std::string>&)>& ask)
{
    loop_export_outcome outcome;
    const fs::path base(folder);
    boost::system::error_code error;
    if (!fs::is_directory(base, error))
    {
        for (const auto& entry : entries)
            outcome.failed.push_back({ (base / entry.file_name).string(), "the folder cannot be opened" });
        return outcome;
    }

    std::vector<std::string> existing;
    for (const auto& entry : entries)
        if (stays_inside(entry.file_name) && exists_on_disk(base / entry.file_name))
            existing.push_back(entry.file_name);
    if (!existing.empty())
    {
        const auto answer = ask ? ask(existing) : existing_files_answer::cancel;
        if (answer == existing_files_answer::cancel)
        {
            outcome.cancelled = true;
            return outcome;
        }
        if (answer == existing_files_answer::keep_both)
        {
            std::set<std::string> used;
            for (const auto& entry : entries)
                used.insert(entry.file_name);
            for (auto& entry : entries)
            {
                if (!exists_on_disk(base / entry.file_name))
                    continue;
                for (int n = 2;; ++n)
                {
                    auto candidate = numbered_file_name(entry.file_name, n);
                    if (used.count(candidate) == 0 && !exists_on_disk(base / candidate))
                    {
                        entry.file_name = std::move(candidate);
                        used.insert(entry.file_name);
                        break;
                    }
                }
            }
        }
    }

    for (const auto& entry : entries)
    {
        const fs::path path = base / entry.file_name;
        if (!stays_inside(entry.file_name))
        {
            outcome.failed.push_back({ path.string(), "the name cannot be used for a file" });
            continue;
        }
        try
        {
            entry.clip->exportFile(path.string());
        }
        catch (const std::exception& e)
        {
            outcome.failed.push_back({ path.string(), e.what() });
            continue;
        }
        if (!fs::is_regular_file(path, error))
        {
            outcome.failed.push_back({ path.string(), "the file was not written" });
            continue;
        }
        outcome.written.push_back(path.string());
    }
    return outcome;
}

} // namespace event_surface
