#pragma once
// Work that a menu command hands to the main queue, so that the menu or key
// event that chose it is over before it runs. The task runs only while the
// node that posted it lives, and an exception it throws goes to the stage's
// exception handler instead of vanishing with the task's dropped future.
#include <functional>

namespace kiv { class node; }

namespace Application {

/// Posts `task` to the main queue on behalf of `owner`. Any thread.
void post_guarded(kiv::node& owner, std::function<void()> task);

} // namespace Application
