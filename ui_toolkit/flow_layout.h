#pragma once
// Places children one after another with a gap after each: a row laid out
// greedily from the children's minimum and maximum widths, or a column laid
// out by a constraint solver from their minimum, preferred and maximum sizes.
// Children that do not fit are hidden. Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/simplex_solver.h"

#include <vector>

namespace kiv {

class flow_layout : public fluent_node_base<flow_layout>
{
public:
    enum class direction : std::int32_t { horizontal = 0, vertical = 1 };

    flow_layout(kiv::stage& stage, node* parent);
    ~flow_layout() override;

    /// Records `padding` as the new child's gap and attaches a T(stage, this layout's
    /// parent, args...) to the layout.
    template <class T, class... Args>
    T& add_child(Args&&... args)
    {
        paddings.push_back(padding);
        return attach_new_<T>(std::forward<Args>(args)...);
    }

    /// The same with the gap given last.
    template <class T, class... Args>
    T& add_child_with_padding(Args&&... args_then_padding);

    /// A child attached without a gap of its own gets the layout's `padding`.
    node& add_child_node(std::shared_ptr<node>&& child) override;
    node& insert_child_node(int index, std::shared_ptr<node>&& child) override;
    std::shared_ptr<node> remove_child(node* child) override;
    void set_bounds(const trect<double>& r) noexcept override;
    void on_update() override;

    /// Lays the children out now.
    void do_update();

    bool deferred = false;
    bool dirty = true;
    direction orientation = direction::horizontal;
    double padding = 5.0;
    /// The gap after each child, in child order.
    std::vector<double> paddings;
    cassowary::simplex_solver solver;
    std::vector<cassowary::variable> widths;
    std::vector<cassowary::variable> heights;
    std::vector<cassowary::constraint> constraints;
    cassowary::variable content_length;
    cassowary::variable available_length;
    cassowary::linear_expression length_sum;

private:
    template <class T, class... Args>
    T& attach_new_(Args&&... args)
    {
        auto child = std::make_shared<T>(*stage_ptr, parent, std::forward<Args>(args)...);
        T& made = *child;
        add_child_node(std::move(child));
        return made;
    }
    double padding_of_(std::size_t i) const noexcept { return i < paddings.size() ? paddings[i] : padding; }
    void lay_out_row_(double left, double right, double top, double h);
    void rebuild_column_();
    void lay_out_column_(double left, double top, double bottom, double w, double h);
    /// Runs do_update where no exception may leave (set_bounds is noexcept).
    void guarded_update_() noexcept;
};

template <class T, class... Args>
T& flow_layout::add_child_with_padding(Args&&... args_then_padding)
{
    auto all = std::forward_as_tuple(std::forward<Args>(args_then_padding)...);
    constexpr std::size_t n = sizeof...(Args);
    static_assert(n >= 1, "the padding comes last");
    paddings.push_back(double(std::get<n - 1>(all)));
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> T& {
        return attach_new_<T>(std::forward<std::tuple_element_t<I, std::tuple<Args&&...>>>(std::get<I>(all))...);
    }(std::make_index_sequence<n - 1> {});
}

} // namespace kiv
