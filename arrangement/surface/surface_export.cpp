// Loop export from the surface: a folder is chosen, and the current take of
// every chosen loop's record loop is written into it, named after its track,
// record loop and take; the last file written is shown in the file manager.
#include "arrangement/surface/surface_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/surface/loop_export.h"
#include "arrangement/surface/loop_export_writer.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/user_questions.h"
#include "audio/track.h"
#include "model/clip.h"
#include "model/loop.h"
#include "platform/file_reveal.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/stage.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

namespace event_surface {

std::vector<loop_export_source> loop_export_sources(const std::vector<std::shared_ptr<Score::Region>>& regions)
{
    std::vector<loop_export_source> sources;
    for (const auto& region : regions)
    {
        auto* loop = dynamic_cast<Score::Loop*>(region.get());
        if (loop == nullptr)
            continue;
        const auto record = loop->rec_loop();
        auto take = record != nullptr ? record->current_take() : nullptr;
        if (take == nullptr)
            continue;
        const auto* list = record->parent();
        const auto* track = list != nullptr ? dynamic_cast<const Audio::Track*>(list->parent()) : nullptr;
        sources.push_back({ std::move(take), track != nullptr ? track->name() : std::string(), record->name() });
    }
    return sources;
}

std::string loop_export_start_folder(bool song_is_new, const std::string& package, const std::string& home)
{
    if (song_is_new || package.empty())
        return home;
    const auto folder = boost::filesystem::path(package).parent_path();
    boost::system::error_code error;
    return !folder.empty() && boost::filesystem::is_directory(folder, error) ? folder.string() : home;
}

loop_export_outcome export_loops_to_folder(kiv::stage& stage, const std::string& folder,
                                           const std::vector<loop_export_source>& sources)
{
    const auto outcome = write_loop_export(folder, plan_loop_export(sources), [&](const std::vector<std::string>& names) {
        const auto question = existing_files_question_for(names);
        switch (ask_user(stage, question.title, question.text, kiv::alert_style::warning, question.buttons))
        {
        case 0: return existing_files_answer::replace;
        case 1: return existing_files_answer::keep_both;
        default: return existing_files_answer::cancel;
        }
    });
    if (!outcome.failed.empty())
        (void)ask_user(stage, "Export Problems", failure_alert_text("These files could not be written:", outcome.failed),
                       kiv::alert_style::warning, { "OK" });
    if (!outcome.written.empty())
        platform::reveal_file(outcome.written.back());
    return outcome;
}

void surface_node::export_loops(std::vector<std::shared_ptr<Score::Region>> regions)
{
    if (loop_export_sources(regions).empty())
        return;
    forget_keys_before_panel(*stage_ptr);
    kiv::file_dialog_builder panel(*stage_ptr, 1);
    panel.message = "Export To Directory...";
    panel.prompt = "Export";
    panel.name_field_label = "Export To:";
    panel.can_choose_directories = true;
    panel.can_create_directories = true;
    panel.allows_multiple_selection = false;
    if (const auto* owner = view())
        panel.start_folder = loop_export_start_folder(
            owner->document().is_new(), owner->document().folder().string(),
            juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().toStdString());
    const std::weak_ptr<kiv::node> self = weak_from_this();
    // The takes are read again when the folder is chosen: the loops may have changed meanwhile.
    panel.on_file = [self, regions = std::move(regions)](std::string folder) {
        auto held = self.lock();
        if (held == nullptr || held->stage_ptr == nullptr)
            return;
        (void)export_loops_to_folder(*held->stage_ptr, folder, loop_export_sources(regions));
    };
    panel.show();
}

void surface_node::onExportSelectedLoops()
{
    std::vector<std::shared_ptr<Score::Region>> regions;
    if (selection_ != nullptr)
        for (const auto& item : selection_->items)
            regions.push_back(item->region());
    export_loops(std::move(regions));
}

} // namespace event_surface
