#pragma once
// The way from a stage to its implementation, for the toolkit itself, the
// window back end and tests of either. Views and the application use the
// stage's own operations instead.
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

namespace kiv {
namespace detail {

struct stage_access
{
    static stage_impl& impl(stage& s) noexcept { return *s.impl; }
    static const stage_impl& impl(const stage& s) noexcept { return *s.impl; }
    static bool has_impl(const stage& s) noexcept { return s.impl != nullptr; }
};

/// The stage's implementation; the stage must not be in its destructor's last step.
inline stage_impl& impl_of(stage& s) noexcept { return stage_access::impl(s); }
inline const stage_impl& impl_of(const stage& s) noexcept { return stage_access::impl(s); }

} // namespace detail
} // namespace kiv
