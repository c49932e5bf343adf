#pragma once
// Writing a planned loop export into a folder: nothing that exists is
// replaced without asking, every write is checked, and what could not be
// written is listed. Main thread (the question is a modal alert).
#include "arrangement/surface/file_failures.h"
#include "arrangement/surface/loop_export_names.h"

#include <functional>
#include <string>
#include <vector>

namespace event_surface {

/// The user's answer when some of the files exist already.
enum class existing_files_answer { replace, keep_both, cancel };

struct loop_export_outcome
{
    /// Full paths of the files written, in writing order.
    std::vector<std::string> written;
    std::vector<file_failure> failed;
    /// The user chose not to write anything.
    bool cancelled = false;
};

/// Writes every entry's take into `folder`. When some target names exist,
/// `ask` is called once with their names; "keep both" gives the new files
/// free names with " (2)", " (3)"...
loop_export_outcome write_loop_export(const std::string& folder, std::vector<loop_export_entry> entries,
                                      const std::function<existing_files_answer(const std::vector<std::string>&)>& ask);

/// The question for `ask`: title, text and buttons ("Replace", "Keep Both", "Cancel").
struct existing_files_question
{
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
};
existing_files_question existing_files_question_for(const std::vector<std::string>& names);

} // namespace event_surface
