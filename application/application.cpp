#include "application/application.h"

#include "application/settings.h"
#include "application/settings_file.h"
#include "application/temp_folders.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/plugin_scanning.h"
#include "base/dispatch.h"
#include "base/resources.h"
#include "model/guid.h"
#include "model/settings_keys.h"
#include "model/xml_values.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace Application {

namespace {

Application* instance = nullptr;

juce::File settingsFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const juce::File base = xdg != nullptr && *xdg == '/' ? juce::File(xdg) : juce::File("~/.config");
    return base.getChildFile("Brevant").getChildFile("Preferences");
}

juce::PropertiesFile::Options storeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brevant";
    options.filenameSuffix = "settings";
    options.folderName = settingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Preferences";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}


} // namespace

Application& Application::get()
{
    if (instance == nullptr)
        instance = new Application();
    return *instance;
}

void Application::destroy()
{
    delete instance;
    instance = nullptr;
}

Application::Application()
    : Object(genIdFromName("Application"), objectName, nullptr), pimpl_(std::make_unique<PImpl>(*this))
{
}

Application::~Application()
{
    // A running scan ends first: waiting for it runs the main loop, whose
    // timers must not find the song half gone.
    pimpl_->stop_plugin_scan();
    // The stage with its window and node tree goes first (stopping the work on
    // workers for the song), then the private part.
    stage_.reset();
    // What that work handed to the main thread will not run now: it goes while
    // the engine's pools, which its clips' buffers return to, still exist.
    (void)ns::discard_main_queue();
    pimpl_.reset();
    if (Object::root == this)
        Object::root = nullptr;
}

Object::ConstChildren Application::children() const
{
    ConstChildren result;
    for (Object& child : pimpl_->children())
        result.emplace_back(child);
    return result;
}

Object::Children Application::children()
{
    return pimpl_->children();
}

Object::Children Application::PImpl::children()
{
    Object::Children result;
    if (patchbay_ != nullptr)
        result.emplace_back(*patchbay_);
    return result;
}

Application::PImpl::PImpl(Application& owner)
    : owner_(owner), search_path_(std::make_unique<juce::FileSearchPath>()),
      properties_(std::make_unique<juce::ApplicationProperties>())
{
}

Application::PImpl::~PImpl()
{
    clipRegistry_.reset();
    scanner_.reset();
    patchbay_.reset();
    engine_.reset();
}

void Application::PImpl::initialize()
{
    const auto resource = [](const char* file) { return qv::resource_folder() / file; };
    owner_.stage_ = std::make_unique<kiv::stage>(resource("font_db.dat"), resource("font_atlas.png"),
                                                 resource("image_atlas.json"), resource("image_atlas.png"));
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    Object::root = &owner_;
    ask = [&stage = *owner_.stage_](const std::string& title, const std::string& message,
                                    const std::vector<std::string>& buttons) {
        kiv::alert_button answer = kiv::first_alert_button + static_cast<int>(buttons.size()) - 1;
        kiv::show_alert(stage, title, message, kiv::alert_style::warning, buttons,
                        [&answer](kiv::alert_button pressed) { answer = pressed; });
        return answer;
    };
    startupFolder_.reset();
    startupFolder_ = std::make_unique<temp_folders::startup_folder>();
    settings::set_aside_unreadable(storeOptions().getDefaultFile());
    properties_->setStorageParameters(storeOptions());
    auto& store = *properties_->getUserSettings();
    // The library backs the user's store with an all-users store, which on
    // this platform is a second copy of the very same file read at start-up:
    // a removed key would keep answering its old value from that copy.
    store.setFallbackPropertySet(nullptr);
    ::settings::glow_enabled = store.getBoolValue(Utility::settings_keys::neonGlow, false);
    ::settings::fps_limited = store.getBoolValue(Utility::settings_keys::fpsLimited, true);
}

void Application::PImpl::start_engine()
{
    auto& store = *properties_->getUserSettings();
    namespace keys = Utility::settings_keys;
    const auto deviceState = Utility::parse_xml_text(store.getValue(keys::audioDeviceState).toStdString());
    const auto pluginList = Utility::parse_xml_text(store.getValue(keys::pluginList).toStdString());
    const auto crashedPlugins = store.getFile().getParentDirectory().getChildFile(".crashed_plugins");
    use_engine(std::make_unique<Audio::Context>(deviceState.get(), pluginList.get(), crashedPlugins));
}

void Application::PImpl::use_engine(std::unique_ptr<Audio::Context> fresh)
{
    clipRegistry_.reset();
    scanner_.reset();
    patchbay_.reset();
    engine_ = std::move(fresh);
    clipRegistry_ = std::make_unique<Score::ClipRegistry>(Object::genRandomId(), "clipRegistry", &owner_,
                                                          engine_->stereoPool);
    build_plugin_search_path();
    init_plugin_scanning();
    patchbay_ = std::make_unique<Audio::Patchbay>(*engine_);
    // The hardware terminals of the open device, and the device playing the main graph.
    patchbay_->reset();
}

void Application::PImpl::stop_plugin_scan()
{
    scanner_.reset();
}

void Application::PImpl::shutdown()
{
    stop_plugin_scan();
    if (engine_ == nullptr)
        return;
    // Once this returns no device callback runs, so what follows races nothing.
    engine_->deviceManager.removeAudioCallback(&engine_->sequencer);
    engine_->sequencer.setProcessor(nullptr);
    engine_->graph.releaseResources();
}

namespace settings {

juce::PropertiesFile& user()
{
    return *Application::get().pimpl().properties().getUserSettings();
}

juce::PropertiesFile* user_if_open()
{
    if (instance == nullptr || instance->pimpl().properties().getStorageParameters().applicationName.isEmpty())
        return nullptr;
    return &user();
}

std::string load_string(std::string key)
{
    // Keys are taken byte by byte as character codes 0-255.
    return user().getValue(juce::String(key.c_str())).toStdString();
}

void save_string(std::string key, std::string value)
{
    auto& store = user();
    store.setValue(juce::String(key.c_str()), juce::String::fromUTF8(value.data(), static_cast<int>(value.size())));
    store.saveIfNeeded();
}

} // namespace settings

} // namespace Application
