#include "ui_toolkit/progress_bar.h"

#include "base/dispatch.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr double fade_step = 0.995;
constexpr double fade_step_limited = 0.990025;
constexpr double gone = 0.01;

// Scales a colour's alpha; returns the scaled alpha before rounding.
double fade_alpha(color& c, double fade)
{
    const double a = c.alpha_fraction() * fade;
    c = c.with_alpha(std::uint8_t(std::lround(std::clamp(a, 0.0, 1.0) * 255)));
    return a;
}

} // namespace

progress_bar::progress_bar(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent), group(this)
{
    fill = &add_child<node>();
    fade_root = this;
}

progress_bar::~progress_bar()
{
    // The group's destruction waits for the work: it ends at its next stopping point.
    stop_->store(true);
}

void progress_bar::stop_and_wait()
{
    stop_->store(true);
    group.wait();
}

void stop_background_work(node& root)
{
    if (auto* bar = dynamic_cast<progress_bar*>(&root))
        bar->stop_and_wait();
    for (const auto& child : root.children)
        if (child)
            stop_background_work(*child);
}

progress_bar& progress_bar::add_op(details::single_op_t::function fn)
{
    group.add_op(std::move(fn));
    return *this;
}

void progress_bar::start()
{
    pending = group.nitems();
    running.exchange(true);
    group.execute();
}

void progress_bar::leaf_failed(std::exception_ptr error)
{
    const std::lock_guard lock(failure_mutex_);
    if (!first_failure_)
        first_failure_ = std::move(error);
}

void progress_bar::report_failures_()
{
    std::exception_ptr failure;
    {
        const std::lock_guard lock(failure_mutex_);
        if (failure_reported_ || !first_failure_)
            return;
        failure = first_failure_;
        failure_reported_ = true;
    }
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const std::exception& e)
    {
        if (stage_ptr != nullptr)
            stage_ptr->report_exception(e);
    }
    catch (...)
    {
        if (stage_ptr != nullptr)
            stage_ptr->report_exception(std::runtime_error("a background operation failed"));
    }
}

double progress_bar::fade_rec(node& n) const
{
    double largest = std::max({fade_alpha(n.fill_color, fade), fade_alpha(n.border_color, fade),
                               fade_alpha(n.glow_color, fade)});
    if (auto* text = dynamic_cast<text_node*>(&n))
        largest = std::max(largest, fade_alpha(text->color, fade));
    for (const auto& child : n.children)
        if (child)
            largest = std::max(largest, fade_rec(*child));
    return largest;
}

void progress_bar::on_update()
{
    if (!running)
        return;
    const int n = group.nitems();
    // A bar without operations has nothing left to do.
    fraction = n > 0 ? group.progress() / n : 1.0;

    const double i = border_width;
    trect<double> inner = local_to_global(bounds());
    inner = {inner.x + i, inner.y + i, inner.w - 2 * i, inner.h - 2 * i};
    const double r = corner_radius - i;
    fill->corner_radius = r;
    inner.w = 2 * r + (inner.w - 2 * r) * fraction;
    fill->set_bounds(fill->global_to_local(inner));

    if (pending != 0)
        return;
    report_failures_();
    fade *= settings::fps_limited ? fade_step_limited : fade_step;
    if (fade_rec(*fade_root) >= gone)
        return;
    running.exchange(false);
    // Not inside the frame's update walk: the subtree goes on a later turn of the main queue.
    ns::async_queue(ns::main_queue(), [weak = fade_root->weak_from_this()] {
        if (auto doomed = weak.lock(); doomed && doomed->parent != nullptr)
            doomed->parent->remove_child(doomed.get());
    });
}

} // namespace kiv
