#include "ui_toolkit/menu_item.h"

namespace kiv {

handler_t::handler_t() : variant(plain_action([] {})) {}

void handler_t::invoke(kiv::event e) const
{
    if (valueless_by_exception())
        throw std::bad_variant_access();
    switch (index())
    {
    case 0:
        std::get<0>(*this)();
        break;
    case 1:
        std::get<1>(*this)(-2);
        break;
    default:
    {
        const auto& step = std::get<2>(*this);
        if (!step)
            throw std::bad_function_call();
        e.click_count = 0;
        handler::state s;
        s.kind = 2;
        s.value = -2;
        s.event = e;
        step(std::move(s));
    }
    }
}

menu_item_t::menu_item_t(std::string text, std::string gesture, menu_icon_t icon, plain_action action,
                         bool enabled, bool checked)
    : text(std::move(text)), gesture(std::move(gesture)), icon(std::move(icon)), handler(std::move(action)),
      enabled(enabled), checked(checked)
{
}

menu_item_t::menu_item_t(std::string text, std::string gesture, menu_icon_t icon, integer_action action,
                         bool enabled, bool checked)
    : text(std::move(text)), gesture(std::move(gesture)), icon(std::move(icon)), handler(std::move(action)),
      enabled(enabled), checked(checked)
{
}

menu_item_t::menu_item_t(std::string text, std::string gesture, menu_icon_t icon, gesture_step action,
                         bool enabled, bool checked)
    : text(std::move(text)), gesture(std::move(gesture)), icon(std::move(icon)), handler(std::move(action)),
      enabled(enabled), checked(checked)
{
}

menu_item_t::menu_item_t(std::string text, std::vector<menu_item_t> children)
    : text(std::move(text)), children(std::move(children))
{
}

namespace {
// Compared without touching the global, which other globals may test before it is built.
constexpr std::string_view separator_text = "--";
} // namespace

const menu_item_t menu_separator(std::string(separator_text), "", {}, integer_action([](int) {}));

bool is_separator(const menu_item_t& item) noexcept
{
    return item.text == separator_text;
}

} // namespace kiv
