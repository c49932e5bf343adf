#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/node.h"

#include <gtest/gtest.h>

using namespace kiv;
using kiv::test::make_stage;
using kiv::test::pointer_event;

namespace {

node& child_at(node& parent, trect<double> r)
{
    auto& c = parent.add_child<node>();
    c.set_bounds(r);
    return c;
}

const std::vector<node*>* layer(stage& s, double z)
{
    const auto found = kiv::detail::impl_of(s).zindex_nodes.find(z);
    return found == kiv::detail::impl_of(s).zindex_nodes.end() ? nullptr : &found->second;
}

} // namespace

TEST(node_tree, attaching_sets_parent_and_stage_and_detaching_hands_the_child_back)
{
    auto s = make_stage();
    node& root = test::install_root(*s);
    node& a = root.add_child<node>();
    node& b = a.add_child<node>();
    EXPECT_EQ(a.parent, &root);
    EXPECT_EQ(b.parent, &a);
    EXPECT_EQ(b.stage_ptr, s.get());

    auto& first = root.insert_child_node(0, std::make_shared<node>(*s, nullptr));
    EXPECT_EQ(root.children.front().get(), &first);

    auto removed = root.remove_child(&a);
    ASSERT_EQ(removed.get(), &a);
    EXPECT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.remove_child(&a), nullptr) << "not a child any more";
}

TEST(node_tree, z_shifted_nodes_are_filed_while_attached)
{
    auto s = make_stage();
    node& root = test::install_root(*s);
    node& holder = root.add_child<node>();
    node& raised = holder.add_child<node>();
    raised.z_index(5);
    ASSERT_NE(layer(*s, 5), nullptr);
    EXPECT_EQ(layer(*s, 5)->front(), &raised);

    raised.z_index(5); // the same value does not touch the stage
    EXPECT_EQ(layer(*s, 5)->size(), 1u);

    auto detached = root.remove_child(&holder);
    EXPECT_EQ(layer(*s, 5), nullptr) << "detaching a subtree unregisters its z-shifted nodes";
    root.add_child_node(std::move(detached));
    ASSERT_NE(layer(*s, 5), nullptr) << "attaching it again registers them again";

    raised.z_index(0);
    EXPECT_EQ(layer(*s, 5), nullptr);
}

TEST(node_tree, a_dying_node_leaves_no_state_on_the_stage)
{
    auto s = make_stage();
    node& root = test::install_root(*s);
    node& keep = root.add_child<node>();
    auto& doomed = root.add_child<node>();
    node& inner = doomed.add_child<node>();
    s->focus(inner);
    kiv::detail::impl_of(*s).hover_node = &keep;
    kiv::detail::impl_of(*s).mouse_over_nodes = {&keep, &doomed};

    root.remove_child(&doomed); // dropped at once: its destructor unregisters it
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, nullptr);
    EXPECT_EQ(kiv::detail::impl_of(*s).hover_node, &keep) << "a node outside the removed subtree keeps the hover";
    EXPECT_EQ(kiv::detail::impl_of(*s).mouse_over_nodes, std::vector<node*> {&keep});
}

TEST(node_tree, hit_testing)
{
    auto s = make_stage();
    node& root = test::install_root(*s);
    root.set_bounds({0, 0, 800, 600});
    node& panel = child_at(root, {100, 100, 100, 100});
    node& overhang = child_at(panel, {150, 150, 100, 30});
    node& under = child_at(root, {300, 300, 50, 50});
    node& over = child_at(root, {320, 320, 50, 50});
    const auto hit = [&](double x, double y) { return root.event_destination(pointer_event(event_type::mouse_down, x, y)); };

    EXPECT_EQ(hit(100, 100), &panel) << "left and top edges are inside";
    EXPECT_EQ(hit(199.9, 120), &panel);
    EXPECT_EQ(hit(230, 160), &overhang) << "a child outside a non-clipping parent is hit";
    panel.clip_children = true;
    EXPECT_EQ(hit(230, 160), &root);
    EXPECT_EQ(hit(200, 120), &root) << "the right edge is outside";
    EXPECT_EQ(hit(330, 330), &over) << "the later sibling is hit";

    over.visible = false;
    EXPECT_EQ(hit(330, 330), &over) << "visibility plays no part in hit testing";
    over.interactive_flag = false;
    EXPECT_EQ(hit(330, 330), &under);
    under.z_index(3);
    EXPECT_EQ(hit(330, 330), &root) << "a z-shifted child answers only through the z map";

    event done = pointer_event(event_type::drag_done, 110, 110);
    EXPECT_EQ(root.event_destination(done), nullptr);
    event key = test::key_event(key_code::a);
    EXPECT_EQ(overhang.event_destination(key), nullptr);
    kiv::detail::impl_of(*s).mouse_over_nodes = {&overhang};
    EXPECT_EQ(overhang.event_destination(key), &overhang) << "key events find nodes under the pointer";
}

TEST(node_tree, default_operations_call_their_hooks)
{
    auto s = make_stage();
    node& n = test::install_root(*s).add_child<node>();
    event e;
    EXPECT_FALSE(n.on_drag_accept(e));
    EXPECT_NO_THROW(n.on_mouse_down(e));
    int calls = 0;
    n.mouse_down = [&](const event&) { ++calls; };
    n.drag_accept = [](const event&) { return true; };
    n.on_mouse_down(e);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(n.on_drag_accept(e));
    EXPECT_FALSE(e.handled) << "marking is the hook's business";
}

TEST(node_tree, update_walk_visits_children_added_by_the_hook)
{
    auto s = make_stage();
    node& root = test::install_root(*s);
    int child_updates = 0;
    root.update = [&](node& self) {
        if (self.children.empty())
            self.add_child<node>().update = [&](node&) { ++child_updates; };
    };
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(child_updates, 1);
    kiv::detail::impl_of(*s).content_resized({0, 0});
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(child_updates, 1) << "no update without a content area";
}

TEST(node_geometry, transform_modes_map_into_window_points)
{
    auto s = make_stage();
    node& root = test::install_root(*s);
    node& parent = child_at(root, {100, 50, 200, 200});
    node& plain = child_at(parent, {10, 5, 20, 20});
    EXPECT_EQ(plain.local_to_global(trect<double> {10, 5, 20, 20}), (trect<double> {10, 5, 20, 20}));

    plain.transform_mode = transform_mode::relative;
    EXPECT_EQ(plain.local_to_global(plain.bounds()), (trect<double> {110, 55, 20, 20}));
    EXPECT_EQ(plain.global_to_local(tpoint<double> {110, 55}), (tpoint<double> {10, 5}));

    parent.stored_transform = affine_transform::translation(7, 9);
    node& absolute = child_at(parent, {1, 2, 3, 4});
    absolute.transform_mode = transform_mode::absolute;
    EXPECT_EQ(absolute.local_to_global(absolute.bounds()), (trect<double> {1, 2, 3, 4}));
    EXPECT_EQ(absolute.global_transform().map(tpoint<double> {1, 2}), (tpoint<double> {1, 2}));

    parent.stored_transform = affine_transform::scaling(2, 2);
    EXPECT_EQ(plain.local_to_global(tsize<double> {3, 4}), (tsize<double> {6, 8}));
    EXPECT_EQ(parent.local_to_global(trect<double> {10, 10, -4, -2}), (trect<double> {12, 16, 8, 4}))
        << "a negative extent maps like its normalised form";

    node orphan(*s, nullptr);
    orphan.transform_mode = transform_mode::relative;
    orphan.stored_transform = affine_transform::translation(3, 3);
    EXPECT_EQ(orphan.transform().map(tpoint<double> {0, 0}), (tpoint<double> {3, 3}));
}

TEST(node_geometry, deep_bounds_unions_the_mapped_subtree)
{
    auto s = make_stage();
    node& root = test::install_root(*s);
    node& holder = child_at(root, {0, 0, 0, 0});
    child_at(holder, {10, 10, 10, 10});
    node& moved = child_at(holder, {0, 0, 5, 5});
    moved.stored_transform = affine_transform::translation(40, 40);
    child_at(holder, {0, 0, 0, 0}); // empty: adds nothing
    EXPECT_EQ(holder.deep_bounds(), (trect<double> {10, 10, 35, 35}));
}

TEST(node_geometry, layout_functions_follow_the_window)
{
    auto s = make_stage(400, 300);
    node& root = test::install_root(*s);
    auto detached = std::make_shared<node>(*s, nullptr);
    node& panel = *detached;
    int calls = 0;
    panel.bounds([&](node&) {
        ++calls;
        const auto size = s->window_content_size();
        return trect<double> {0, 0, size.w / 2, size.h};
    });
    EXPECT_EQ(calls, 0) << "without a parent the function is not called";
    root.add_child_node(std::move(detached));
    EXPECT_EQ(calls, 1);
    node& inner = panel.add_child<node>();
    inner.bounds([](node& n) { return n.parent->bounds(); });

    kiv::detail::impl_of(*s).content_resized({1000, 500});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(panel.bounds(), (trect<double> {0, 0, 500, 500}));
    EXPECT_EQ(inner.bounds(), panel.bounds()) << "the parent's function, installed first, ran first";

    auto again = root.remove_child(&panel);
    root.add_child_node(std::move(again));
    EXPECT_EQ(calls, 3) << "re-attaching runs the function once";
    kiv::detail::impl_of(*s).content_resized({600, 500});
    EXPECT_EQ(calls, 4) << "and afterwards once per resize";

    panel.bounds([](node&) { return trect<double> {1, 1, 1, 1}; });
    kiv::detail::impl_of(*s).content_resized({700, 500});
    EXPECT_EQ(calls, 4) << "the second function replaced the first";
    EXPECT_EQ(panel.bounds(), (trect<double> {1, 1, 1, 1}));

    node unowned(*s, nullptr);
    EXPECT_THROW(unowned.bounds([](node&) { return trect<double> {}; }), std::bad_weak_ptr);
}
