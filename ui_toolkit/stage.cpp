#include "ui_toolkit/stage.h"

#include "base/thread_check.h"
#include "ui_toolkit/mouse_cursor.h"
#include "ui_toolkit/native_menu.h"
#include "ui_toolkit/font_database.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/png_image.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/sprite_index.h"
#include "ui_toolkit/stage_impl.h"

namespace kiv {
namespace {

font::library_t read_font_library(const boost::filesystem::path& db, const boost::filesystem::path& atlas)
{
    font::library_t library;
    library.pack = font::read_font_pack(db);
    library.atlas = read_gray8_png(atlas);
    return library;
}

} // namespace

stage::stage() : stage(font::library_t(), image_library_t()) {}

stage::stage(font::library_t fonts, image_library_t images)
    : font_library(std::move(fonts)), image_library(std::move(images))
{
    if (image_library.entries.empty() || image_library.entries.front().name != "atlas")
    {
        // Entry 0 always covers the whole atlas.
        const auto w = std::int32_t(image_library.atlas.width()), h = std::int32_t(image_library.atlas.height());
        library::entry_t whole {"atlas", {w, h}, {0, 0, w, h, 0, 0, w, h}, {0, 0, w, h, 0, 0, w, h}};
        image_library.entries.insert(image_library.entries.begin(), whole);
        for (auto& [name, index] : image_library.index_of)
            ++index;
        image_library.index_of.emplace("atlas", 0);
    }
    impl = std::make_unique<stage_impl>(*this);
}

stage::stage(const boost::filesystem::path& font_db, const boost::filesystem::path& font_atlas,
             const boost::filesystem::path& sprite_index, const boost::filesystem::path& sprite_atlas)
    : stage(read_font_library(font_db, font_atlas), read_image_library(sprite_index, sprite_atlas))
{
}

stage::~stage()
{
    // No frame may run into a stage being torn down, and the GL objects go while
    // their context can still be made current.
    impl->close_window();
    // Tear the tree down while the stage is still whole: nodes unregister themselves.
    impl->root(nullptr);
    impl.reset();
}

void stage::mouse_cursor(const kiv::mouse_cursor& cursor) { impl->mouse_cursor(cursor); }

void stage::clipboard_contents(std::string type, nlohmann::json data) const
{
    impl->clipboard_contents(std::move(type), std::move(data));
}

void stage::show(const std::function<void()>& builder)
{
    impl->show(builder);
}

void stage::perform_undo_action(std::string name, std::function<void()> do_action, std::function<void()> undo_action,
                                bool run_now)
{
    impl->perform_undo_action(std::move(name), std::move(do_action), std::move(undo_action), run_now);
}

std::int32_t stage::undo_position() const noexcept
{
    return impl->undo_position();
}

bool stage::changed_since(std::int32_t recorded_position) const noexcept
{
    return impl->undo.changed_since(recorded_position);
}

void stage::show_alert(const std::string& title, const std::string& text, alert_style style,
                       const std::vector<std::string>& buttons, const std::function<void(alert_button)>& callback)
{
    impl->show_alert(title, text, style, buttons, callback);
}

bool stage::popup_menu(tpoint<double> point, const std::vector<menu_item_t>& items) const
{
    VYR_ASSERT_MAIN_THREAD();
    const event pointer = impl->last_pointer_event;
    const bool chosen = kiv::popup_menu(const_cast<stage&>(*this), point, items);
    impl->mouse_down_event = event::null;
    impl->last_pointer_event = pointer;
    impl->last_pointer_event.click_count = 0;
    return chosen;
}

void stage::system_menu(menu_item_t root)
{
    kiv::set_system_menu(*this, std::move(root));
}

void stage::exception_handler(std::function<void(const std::exception&)> handler)
{
    impl->exception_handler(std::move(handler));
}

void stage::report_exception(const std::exception& e) const
{
    if (impl != nullptr)
        impl->report_exception(e);
}

node* stage::root() const noexcept { return impl->root(); }

node* stage::root(std::shared_ptr<node>&& new_root) { return impl->root(std::move(new_root)); }

void stage::focus(node& n) { impl->focus(n); }

node* stage::focus_node() const noexcept { return impl->focus_node; }

node* stage::hover_node() const noexcept { return impl->hover_node; }

const std::vector<node*>& stage::mouse_over_nodes() const noexcept { return impl->mouse_over_nodes; }

tpoint<double> stage::last_pointer_position() const noexcept { return impl->last_pointer_position; }

bool stage::mouse_dragging() const noexcept { return impl->mouse_dragging; }

void stage::forget_drop_target() noexcept { impl->drop_target = nullptr; }

bool stage::route(const event& e) { return impl->route(e); }

void stage::reset_keyboard_state()
{
    VYR_ASSERT_MAIN_THREAD();
    if (impl->reset_shortcut_state)
        impl->reset_shortcut_state();
    impl->last_modifier_flags = 0;
}

stage_window* stage::window() const noexcept { return impl->window.get(); }

tsize<double> stage::window_content_size() const noexcept { return impl->window_content_size(); }

double stage::backing_scale_factor() const noexcept { return impl->backing_scale_factor(); }

color stage::clear_color() const noexcept { return impl->clear_color; }

void stage::clear_color(color c) noexcept { impl->clear_color = c; }

void stage::close_requested(std::function<bool()> ask) { impl->close_requested = std::move(ask); }

gpu::opengl::renderer* stage::gl_renderer() const noexcept { return impl->gl_renderer; }

const system_mouse_cursor_type* stage::current_system_cursor() const noexcept { return impl->current_system_cursor(); }

void stage::flash_message(const std::string& text, color text_color) { impl->flash_message(text, text_color); }

void stage::visual_metronome(const std::string& text, color c) const noexcept
{
    if (impl != nullptr)
        impl->visual_metronome(text, c);
}

image stage::named_image(const std::string& name) const { return impl->named_image(name); }

std::shared_ptr<popup_background> stage::make_popup() { return impl->make_popup(); }

std::pair<std::string, nlohmann::json> stage::clipboard_contents(clipboard_type which) const
{
    return impl->clipboard_contents(which);
}

void stage::clear_own_clipboard() const
{
    if (impl != nullptr && impl->clipboard != nullptr)
        impl->clipboard->clear_own();
}

void stage::undo()
{
    impl->roll_back_undo_redo(impl->undo.undo_stack, impl->undo.redo_stack, true);
}

void stage::redo()
{
    impl->roll_back_undo_redo(impl->undo.redo_stack, impl->undo.undo_stack, false);
}

void stage::clear_undo_history()
{
    VYR_ASSERT_MAIN_THREAD();
    impl->undo.clear();
}

} // namespace kiv
