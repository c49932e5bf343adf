// Compiling a parsed shortcut into its machine tree.
#include "ui_toolkit/gesture_machine.h"
#include "ui_toolkit/gesture_parser.h"
#include "ui_toolkit/node.h"

#include <cstdlib>
#include <stdexcept>

namespace kiv::gesture::state {
namespace {

const char* const compile_error = "Unable to compile expression";

// An item whose gesture names an item that names it back would compile forever.
constexpr int max_indirection = 8;

std::string trimmed(std::string_view piece)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!piece.empty() && blank(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && blank(piece.back()))
        piece.remove_suffix(1);
    return std::string(piece);
}

int indirection_depth(const machine* m)
{
    int depth = 0;
    for (; m != nullptr; m = m->parent)
        if (dynamic_cast<const indirect*>(m) != nullptr)
            ++depth;
    return depth;
}

// Walks the path "Edit -> Paste" from a root item whose children are the
// node's menu; null when a piece names no child.
const menu_item_t* find_by_path(const menu_item_t& root, std::string_view path)
{
    const menu_item_t* current = &root;
    if (path.empty())
        return current;
    constexpr std::string_view arrow = "->";
    std::size_t begin = 0;
    while (true)
    {
        const auto end = path.find(arrow, begin);
        const auto piece = trimmed(path.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        const menu_item_t* next = nullptr;
        for (const auto& child : current->children)
            if (child.text == piece)
            {
                next = &child;
                break;
            }
        if (next == nullptr)
            return nullptr;
        current = next;
        if (end == std::string_view::npos)
            return current;
        begin = end + arrow.size();
    }
}

machine_ptr compile_indirect(const std::string& path, const machine* parent, int id)
{
    auto made = std::make_unique<indirect>(parent, id);
    const top_level* top = parent != nullptr ? parent->top() : nullptr;
    const auto owner = top != nullptr ? top->node.lock() : nullptr;
    if (owner == nullptr || indirection_depth(parent) >= max_indirection)
        throw std::runtime_error(compile_error);
    const menu_item_t root("", owner->menu());
    if (const auto* found = find_by_path(root, path))
    {
        made->item = *found;
        if (const auto e = parse(made->item.gesture))
            made->inner = machine_rec(*e, made.get(), id);
    }
    return made;
}

// An alternative's chain, nested to the right by the parser, becomes one list
// of branches in source order; a parenthesised alternative on the left of a
// "|" stays one branch.
void collect_branches(const expr::alternative& a, std::vector<const expr*>& out)
{
    out.push_back(&*a.first);
    if (const auto* next = std::get_if<expr::alternative>(&a.second->value))
        collect_branches(*next, out);
    else
        out.push_back(&*a.second);
}

} // namespace

machine_ptr machine_rec(const expr& e, const machine* parent, int id)
{
    struct compiler
    {
        const machine* parent;
        int id;

        machine_ptr operator()(kiv::key_code key) const { return std::make_unique<key_code>(parent, id, key); }
        machine_ptr operator()(const std::string& path) const { return compile_indirect(path, parent, id); }
        machine_ptr operator()(const expr::any_key_code&) const { return std::make_unique<any_key_code>(parent, id); }
        machine_ptr operator()(const expr::compound& c) const
        {
            auto m = std::make_unique<compound>(parent, id, c.key);
            m->rest = machine_rec(*c.rest, m.get(), id);
            return m;
        }
        machine_ptr operator()(const expr::negated& n) const
        {
            auto m = std::make_unique<negated>(parent, id);
            m->inner = machine_rec(*n.inner, m.get(), id);
            return m;
        }
        machine_ptr operator()(const expr::sequential& s) const
        {
            auto m = std::make_unique<sequential>(parent, id);
            m->first = machine_rec(*s.first, m.get(), id);
            m->second = machine_rec(*s.second, m.get(), id);
            return m;
        }
        machine_ptr operator()(const expr::alternative& a) const
        {
            auto m = std::make_unique<alternative>(parent, id);
            std::vector<const expr*> branches;
            collect_branches(a, branches);
            for (std::size_t i = 0; i < branches.size(); ++i)
                m->branches.push_back(machine_rec(*branches[i], m.get(), static_cast<int>(i)));
            return m;
        }
        machine_ptr operator()(const expr::repeated& r) const
        {
            auto m = std::make_unique<repeated>(parent, id);
            m->inner = machine_rec(*r.inner, m.get(), id);
            return m;
        }
        // Hiding only concerns the shortcut text.
        machine_ptr operator()(const expr::hidden& h) const { return machine_rec(*h.inner, parent, id); }
    };
    return std::visit(compiler { parent, id }, e.value);
}

} // namespace kiv::gesture::state
