// One import's failures, reported from worker threads, named in one alert once its last part ends.
#include "arrangement/surface/loop_import_session.h"
#include "arrangement/user_questions.h"
#include "tests/support/environment.h"
#include "ui_toolkit/stage.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using event_surface::loop_import_session;

class LoopImportSession : public testing::Test
{
protected:
    void SetUp() override
    {
        event_surface::set_user_answerer([this](const std::string& title, const std::string& text,
                                                const std::vector<std::string>& buttons) {
            alerts.push_back(title + "|" + text);
            EXPECT_EQ(buttons, std::vector<std::string> { "OK" });
            return 0;
        });
    }
    void TearDown() override { event_surface::set_user_answerer({}); }

    kiv::stage stage;
    std::vector<std::string> alerts;
};

TEST_F(LoopImportSession, TheLastPartNamesEveryFailureInOneAlert)
{
    auto session = std::make_shared<loop_import_session>(stage);
    session->expect(4);
    std::vector<std::thread> parts;
    for (int i = 0; i < 4; ++i)
        parts.emplace_back([session, i] {
            const loop_import_session::part_guard guard { session };
            if (i % 2 == 0)
                session->failures.add("/songs/file" + std::to_string(i) + ".wav", "it is a folder");
        });
    for (auto& part : parts)
        part.join();
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return !alerts.empty(); }));
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Import Problems|These files could not be imported:"), std::string::npos);
    EXPECT_NE(alerts[0].find("file0.wav: it is a folder"), std::string::npos);
    EXPECT_NE(alerts[0].find("file2.wav: it is a folder"), std::string::npos);
}

TEST_F(LoopImportSession, AnImportWithoutFailuresShowsNothing)
{
    auto session = std::make_shared<loop_import_session>(stage);
    session->expect(1);
    {
        const loop_import_session::part_guard guard { session };
    }
    vyr::test::run_main_loop_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(alerts.empty());
}

} // namespace
