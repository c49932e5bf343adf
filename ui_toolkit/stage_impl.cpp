#include "ui_toolkit/stage_impl.h"

#include "base/thread_check.h"
#include "platform/stage_window.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/image_library.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <stdexcept>

namespace kiv {
namespace {

// True when `candidate` is `n` or lies in n's subtree.
bool in_subtree(const node* candidate, const node* n) noexcept
{
    for (const node* p = candidate; p != nullptr; p = p->parent)
        if (p == n)
            return true;
    return false;
}

void forget_if_in_subtree(node*& slot, const node* n) noexcept
{
    if (slot != nullptr && in_subtree(slot, n))
        slot = nullptr;
}

} // namespace

stage_impl::stage_impl(kiv::stage& owner)
    : owner(&owner), clipboard(std::make_unique<memory_clipboard>())
{
    reset_shortcut_state = [this] { recognizer.clear_state(); };
    flash_start = metronome_start = clock();
    root_ = std::make_shared<node>(owner, nullptr);
    zindex_nodes[0.0].push_back(root_.get());
}

stage_impl::~stage_impl()
{
    close_window();
    window.reset();
    owner->resize_signal.disconnect_all_slots();
    root_.reset();
    // The recorded functions may hold views and models: they go before the rest.
    undo.clear();
}

void stage_impl::show(const std::function<void()>& builder)
{
    VYR_ASSERT_MAIN_THREAD();
    window = platform::open_stage_window(*owner);
    builder();
}

void stage_impl::close_window() noexcept
{
    if (window)
        window->close();
}

node* stage_impl::root(std::shared_ptr<node>&& new_root)
{
    VYR_ASSERT_MAIN_THREAD();
    if (root_)
        remove_node(root_.get());
    zindex_nodes.clear();
    root_ = std::move(new_root);
    if (!root_)
        return nullptr;
    set_node_stage(*root_);
    zindex_nodes[0.0].push_back(root_.get());
    owner->resize_signal();
    return root_.get();
}

void stage_impl::set_node_stage(node& n)
{
    n.stage_ptr = owner;
    for (auto& child : n.children)
        if (child)
            set_node_stage(*child);
}

void stage_impl::file_(node& n, double z)
{
    zindex_nodes[z].push_back(&n);
}

void stage_impl::unfile_(const node& n, double z)
{
    const auto layer = zindex_nodes.find(z);
    if (layer == zindex_nodes.end())
        return;
    auto& list = layer->second;
    list.erase(std::remove(list.begin(), list.end(), &n), list.end());
    if (list.empty())
        zindex_nodes.erase(layer);
}

void stage_impl::add_node(node& n)
{
    VYR_ASSERT_MAIN_THREAD();
    n.stage_ptr_deep(owner);
    const double z = n.z_index();
    if (z == 0.0)
        return;
    for (auto& [key, list] : zindex_nodes)
    {
        if (std::find(list.begin(), list.end(), &n) == list.end())
            continue;
        if (key == z)
            return;
        unfile_(n, key);
        break;
    }
    file_(n, z);
}

void stage_impl::remove_node(node* n)
{
    VYR_ASSERT_MAIN_THREAD();
    if (n == nullptr)
        return;
    // Only the removed subtree loses hover, focus and drag state; other nodes keep theirs.
    forget_if_in_subtree(focus_node, n);
    forget_if_in_subtree(previous_focus_node, n);
    forget_if_in_subtree(hover_node, n);
    forget_if_in_subtree(drop_target, n);
    forget_if_in_subtree(drag_receiver, n);
    // An overlay that goes with its subtree (a new root, say) is shown afresh next time.
    if (flash_text != nullptr && in_subtree(flash_text, n))
    {
        flash_text = nullptr;
        flash_state = 3;
    }
    if (metronome_node != nullptr && in_subtree(metronome_node, n))
    {
        metronome_node = nullptr;
        metronome_state = 3;
    }
    if (n->z_index() != 0.0)
        unfile_(*n, n->z_index());
    mouse_over_nodes.erase(std::remove(mouse_over_nodes.begin(), mouse_over_nodes.end(), n),
                           mouse_over_nodes.end());
    if (routing)
        removed_while_routing.push_back(n);
}

void stage_impl::node_zindex_changed(const node& n, double old_z)
{
    VYR_ASSERT_MAIN_THREAD();
    if (old_z == n.z_index())
        return;
    if (old_z != 0.0)
        unfile_(n, old_z);
    if (n.z_index() != 0.0)
        file_(const_cast<node&>(n), n.z_index());
}

void stage_impl::focus(node& n)
{
    VYR_ASSERT_MAIN_THREAD();
    if (focus_node == &n)
        return;
    node* previous = focus_node;
    if (previous != nullptr)
    {
        // A shortcut begun while that node had the focus ends with its focus.
        if (reset_shortcut_state)
            reset_shortcut_state();
        previous->on_lose_focus();
    }
    if (hover_node != &n)
        hover_node = nullptr;
    previous_focus_node = previous;
    focus_node = &n;
    n.on_focus();
}

void stage_impl::mouse_cursor(const kiv::mouse_cursor& cursor)
{
    VYR_ASSERT_MAIN_THREAD();
    mouse_cursor_ = cursor;
    if (apply_cursor)
        apply_cursor(cursor);
}

const system_mouse_cursor_type* stage_impl::current_system_cursor() const noexcept
{
    return mouse_cursor_.system_type.get();
}

void stage_impl::content_resized(tsize<double> size)
{
    VYR_ASSERT_MAIN_THREAD();
    content_size_ = size;
    owner->resize_signal();
}

void stage_impl::update()
{
    VYR_ASSERT_MAIN_THREAD();
    if (content_size_.w <= 0 || content_size_.h <= 0)
        return;
    if (root_)
        root_->update_deep();
    flash_step_();
    take_up_metronome_trigger_();
    metronome_step_();
}

void stage_impl::perform_undo_action(std::string name, std::function<void()> do_action,
                                     std::function<void()> undo_action, bool run_now)
{
    VYR_ASSERT_MAIN_THREAD();
    undo.perform(std::move(name), std::move(do_action), std::move(undo_action), run_now);
}

void stage_impl::roll_back_undo_redo(std::vector<UndoActionStackEntry>& from, std::vector<UndoActionStackEntry>& to,
                                     bool run_undo)
{
    VYR_ASSERT_MAIN_THREAD();
    undo.roll_back(from, to, run_undo);
}

void stage_impl::undo_command()
{
    VYR_ASSERT_MAIN_THREAD();
    if (!mouse_dragging)
        undo.undo();
}

void stage_impl::redo_command()
{
    VYR_ASSERT_MAIN_THREAD();
    if (!mouse_dragging)
        undo.redo();
}

render::pass_list stage_impl::render_passes()
{
    VYR_ASSERT_MAIN_THREAD();
    if (!root_)
        return render::make_pass_list(arena);
    arena.reset_for_frame();
    auto result = render::make_pass_list(arena);
    const trect<double> clip {0, 0, content_size_.w, content_size_.h};
    for (const auto& [z, list] : zindex_nodes)
    {
        // A copy: a node's passes must not re-file nodes, but the walk must not break if one does.
        const std::vector<node*> layer = list;
        for (const node* n : layer)
        {
            render_state state;
            if (n->parent != nullptr)
            {
                state.z = n->parent->z_index();
                state.transform = n->parent->global_transform();
            }
            state.clip = clip;
            render::append(result, n->render_passes_deep(arena, z, state));
        }
    }
    return result;
}

void stage_impl::clipboard_contents(std::string type, nlohmann::json data) const
{
    pasteboard_content content;
    if (type == "system_string")
        content.text = data.get<std::string>();
    else
        content.envelope = nlohmann::json {{"type", std::move(type)}, {"data", std::move(data)}}.dump();
    clipboard->write(content);
}

void stage_impl::clipboard_contents(std::string type, nlohmann::json data, std::string plain_text) const
{
    pasteboard_content content;
    content.envelope = nlohmann::json {{"type", std::move(type)}, {"data", std::move(data)}}.dump();
    content.text = std::move(plain_text);
    clipboard->write(content);
}

std::pair<std::string, nlohmann::json> stage_impl::clipboard_contents(clipboard_type which) const
{
    const pasteboard_content content = clipboard->read(which);
    if (!content.file_names.empty())
        return {"file", nlohmann::json(content.file_names)};
    if (content.file_url_path)
        return {"file", nlohmann::json::array({*content.file_url_path})};
    if (content.text)
        return {"string", nlohmann::json(*content.text)};
    if (content.envelope)
    {
        // Another process may have put anything under the private target: what is
        // not an envelope with a string "type" reads as unknown, never as an error.
        auto parsed = nlohmann::json::parse(*content.envelope, nullptr, false);
        if (parsed.is_object())
        {
            const auto type = parsed.find("type");
            if (type != parsed.end() && type->is_string())
            {
                const auto data = parsed.find("data");
                return {type->get<std::string>(), data != parsed.end() ? std::move(*data) : nlohmann::json()};
            }
        }
        return {"unknown", nullptr};
    }
    return {"unknown", nullptr};
}

bool stage_impl::drop_files(tpoint<double> at, const std::vector<std::string>& paths, std::uint32_t modifiers)
{
    VYR_ASSERT_MAIN_THREAD();
    pasteboard_content dropped;
    dropped.file_names = paths;
    clipboard->set_drag(dropped);
    event e;
    e.type = event_type::drag_drop;
    e.position = at;
    e.phase = event_phase::changed;
    e.modifiers = modifiers;
    const bool taken = route(e);
    clipboard->set_drag({});
    return taken;
}

std::shared_ptr<popup_background> stage_impl::make_popup()
{
    VYR_ASSERT_MAIN_THREAD();
    auto backdrop = std::make_shared<popup_background>(*owner, root_.get());
    current_popup = backdrop;
    root_->add_child_node(backdrop);
    backdrop->bounds([](node& n) {
        const auto size = n.stage_ptr->window_content_size();
        return trect<double> {0, 0, size.w, size.h};
    });
    last_modifier_flags = 0;
    if (reset_shortcut_state)
        reset_shortcut_state();
    if (backdrop->z_index() != popup_background::z)
        backdrop->z_index(popup_background::z);
    if (backdrop->visible && backdrop->interactive() && focus_node != backdrop.get())
        focus(*backdrop);
    return backdrop;
}

image stage_impl::named_image(const std::string& name) const
{
    const auto& lib = owner->image_library;
    const auto found = lib.index_of.find(name);
    if (found == lib.index_of.end())
        throw std::out_of_range("unordered_map::at: key not found");
    return image(named_image_t {&lib, found->second, colors::transparent});
}

void stage_impl::show_alert(const std::string& title, const std::string& text, alert_style style,
                            const std::vector<std::string>& buttons,
                            const std::function<void(alert_button)>& callback) const
{
    kiv::show_alert(title, text, style, buttons, callback);
}

void stage_impl::exception_handler(std::function<void(const std::exception&)> handler)
{
    std::swap(exception_handler_, handler);
}

void stage_impl::report_exception(const std::exception& e) const
{
    if (exception_handler_)
        exception_handler_(e);
}

} // namespace kiv
