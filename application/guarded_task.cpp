#include "application/guarded_task.h"

#include "base/dispatch.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"

#include <exception>
#include <iostream>
#include <memory>

namespace Application {

void post_guarded(kiv::node& owner, std::function<void()> task)
{
    ns::async_queue(ns::main_queue(), [weak = owner.weak_from_this(), task = std::move(task)] {
        const auto alive = weak.lock();
        if (alive == nullptr)
            return;
        try
        {
            task();
        }
        catch (const std::exception& error)
        {
            std::cerr << "A deferred command failed: " << error.what() << '\n';
            if (alive->stage_ptr != nullptr)
                alive->stage_ptr->report_exception(error);
        }
    });
}

} // namespace Application
