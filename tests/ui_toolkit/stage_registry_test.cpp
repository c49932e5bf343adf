// The stage's node registry and its clipboard payloads, without a window.
#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

using namespace kiv;

TEST(stage_registry, installing_roots_and_detaching_clears_only_the_detached_subtree)
{
    auto s = test::make_stage();
    int resized = 0;
    const boost::signals2::scoped_connection counting = s->resize_signal.connect([&] { ++resized; });
    auto& root = test::install_root(*s);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(kiv::detail::impl_of(*s).zindex_nodes.size(), 1u);

    auto& panel = root.add_child<node>();
    auto& button = panel.add_child<node>();
    auto& other = root.add_child<node>();
    kiv::detail::impl_of(*s).hover_node = &other;
    kiv::detail::impl_of(*s).focus_node = &button;
    kiv::detail::impl_of(*s).drop_target = &other;
    kiv::detail::impl_of(*s).routing = true;
    auto gone = root.remove_child(&panel);
    kiv::detail::impl_of(*s).routing = false;
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, nullptr) << "the focus was inside the detached panel";
    EXPECT_EQ(kiv::detail::impl_of(*s).hover_node, &other) << "other nodes keep their hover";
    EXPECT_EQ(kiv::detail::impl_of(*s).drop_target, &other);
    EXPECT_EQ(kiv::detail::impl_of(*s).removed_while_routing, (std::vector<node*> {&panel}));

    // A z-shifted node leaves its layer, and an emptied layer goes.
    other.z_index(5);
    EXPECT_EQ(kiv::detail::impl_of(*s).zindex_nodes.count(5.0), 1u);
    other.z_index(0);
    EXPECT_EQ(kiv::detail::impl_of(*s).zindex_nodes.count(5.0), 0u);

    resized = 0;
    EXPECT_EQ(s->root(nullptr), nullptr);
    EXPECT_EQ(resized, 0);
    EXPECT_TRUE(kiv::detail::impl_of(*s).zindex_nodes.empty());
    EXPECT_EQ(kiv::detail::impl_of(*s).hover_node, nullptr);
}

TEST(stage_clipboard, envelopes_and_the_order_of_preference)
{
    auto s = test::make_stage();
    auto& board = static_cast<memory_clipboard&>(*kiv::detail::impl_of(*s).clipboard);
    s->clipboard_contents("string", "abc");
    ASSERT_TRUE(board.general.envelope);
    EXPECT_EQ(*board.general.envelope, R"({"data":"abc","type":"string"})");
    EXPECT_FALSE(board.general.text);
    s->clipboard_contents("plugin", {{"name", "Réverb"}});
    EXPECT_EQ(*board.general.envelope, R"({"data":{"name":"Réverb"},"type":"plugin"})") << "non-ASCII stays UTF-8";
    EXPECT_THROW(s->clipboard_contents("system_string", 3), nlohmann::json::type_error);
    EXPECT_TRUE(board.general.envelope) << "a refused write leaves the clipboard alone";

    struct reading
    {
        const char* what;
        pasteboard_content content;
        std::string type;
        nlohmann::json data;
    };
    pasteboard_content files_and_text;
    files_and_text.file_names = {"/a.wav", "/b.mid"};
    files_and_text.text = "t";
    pasteboard_content url;
    url.file_url_path = "/c.wav";
    pasteboard_content text_and_envelope;
    text_and_envelope.text = "plain";
    text_and_envelope.envelope = R"({"data":1,"type":"plugin"})";
    pasteboard_content no_data;
    no_data.envelope = R"({"type":"plugin"})";
    const reading cases[] = {
        {"file names win", files_and_text, "file", nlohmann::json::array({"/a.wav", "/b.mid"})},
        {"a file URL", url, "file", nlohmann::json::array({"/c.wav"})},
        {"text over an envelope", text_and_envelope, "string", "plain"},
        {"an envelope without data", no_data, "plugin", nullptr},
        {"nothing usable", {}, "unknown", nullptr},
    };
    for (const auto& c : cases)
    {
        board.drag = c.content;
        const auto [type, data] = kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::drag);
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(data, c.data) << c.what;
    }
    for (const char* bad : {"{", "[1]", R"({"data":1})", R"({"type":7})"})
    {
        board.general = {};
        board.general.envelope = bad;
        // Another process's bytes under the private target never raise an error.
        const auto [type, data] = kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::general);
        EXPECT_EQ(type, "unknown") << bad;
        EXPECT_TRUE(data.is_null()) << bad;
    }
}
