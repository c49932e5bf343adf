// Revealing a file through a file manager service on a private session bus
// (the test runs under dbus-run-session; without a bus it is skipped).
#include "platform/file_reveal.h"
#include "tests/support/environment.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

/// A stand-in for the desktop's file manager: owns the FileManager1 name and records ShowItems calls.
class fake_file_manager
{
public:
    fake_file_manager()
    {
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        static const char xml[] = "<node><interface name='org.freedesktop.FileManager1'>"
                                  "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
                                  "<arg type='s' name='startup_id' direction='in'/></method>"
                                  "</interface></node>";
        info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable = { &fake_file_manager::call, nullptr, nullptr, {} };
        registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", info_->interfaces[0],
                                                          &vtable, this, nullptr, nullptr);
        owner_ = g_bus_own_name_on_connection(bus_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                              &fake_file_manager::acquired, nullptr, this, nullptr);
    }
    ~fake_file_manager()
    {
        g_bus_unown_name(owner_);
        g_dbus_connection_unregister_object(bus_, registration_);
        g_dbus_node_info_unref(info_);
        g_object_unref(bus_);
    }

    bool owned = false;
    std::vector<std::string> shown;

private:
    static void acquired(GDBusConnection*, const gchar*, gpointer self) { static_cast<fake_file_manager*>(self)->owned = true; }
    static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer self)
    {
        if (g_strcmp0(method, "ShowItems") == 0)
        {
            GVariantIter* uris = nullptr;
            const gchar* startup = nullptr;
            g_variant_get(parameters, "(as&s)", &uris, &startup);
            const gchar* uri = nullptr;
            while (g_variant_iter_next(uris, "&s", &uri))
                static_cast<fake_file_manager*>(self)->shown.emplace_back(uri);
            g_variant_iter_free(uris);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* bus_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    guint registration_ = 0;
    guint owner_ = 0;
};

class FileReveal : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        platform::set_reveal_done_hook([this](const std::string& path, platform::reveal_route route) {
            done.emplace(path, route);
        });
        file = (vyr::test::fresh_folder("reveal") / "Bass - Verse - Take 1.wav").string();
        std::ofstream(file) << "RIFF";
    }
    void TearDown() override { platform::set_reveal_done_hook({}); }

    std::string file;
    std::optional<std::pair<std::string, platform::reveal_route>> done;
};

TEST_F(FileReveal, TheFileManagerServiceIsAskedToShowTheFile)
{
    fake_file_manager manager;
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return manager.owned; }));
    platform::reveal_file(file);
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return done.has_value(); }));
    EXPECT_EQ(done->second, platform::reveal_route::file_manager);
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    EXPECT_EQ(manager.shown, std::vector<std::string> { uri });
    g_free(uri);
}

TEST_F(FileReveal, WithoutAFileManagerTheFolderIsOpenedInstead)
{
    platform::reveal_file(file);
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return done.has_value(); }));
    EXPECT_NE(done->second, platform::reveal_route::file_manager);
    EXPECT_EQ(done->first, file);
}

} // namespace
