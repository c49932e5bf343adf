#include "arrangement/panel/plugin_editor_window.h"

#include "application/application.h"
#include "arrangement/panel/plugin_labels.h"
#include "audio/insert.h"
#include "platform/foreign_gl_guard.h"
#include "platform/forwarded_keys.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/stage.h"

#include <algorithm>

namespace event_surface {

std::vector<plugin_editor_window*> plugin_editor_window::active_plugin_editor_windows;

namespace {

kiv::stage* explicit_key_target = nullptr;

kiv::stage* key_stage()
{
    if (explicit_key_target != nullptr)
        return explicit_key_target;
    return Application::Application::get().stage();
}

/// One translator for every plug-in window: keys typed into one window are
/// released in whichever has the focus then.
platform::forwarded_keys& forwarded()
{
    static platform::forwarded_keys keys([](const kiv::event& e) {
        kiv::stage* s = key_stage();
        if (s == nullptr)
            return;
        try
        {
            s->route(e);
        }
        catch (const std::exception& error)
        {
            s->report_exception(error);
        }
    });
    return keys;
}

kiv::tpoint<double> pointer()
{
    const kiv::stage* s = key_stage();
    return s != nullptr ? s->last_pointer_position() : kiv::tpoint<double> {};
}

/// Installed with the first window: the shell's dialogs and the inserts' end reach the windows.
void install_hooks_once()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    kiv::set_modal_dialog_hooks({ [] { plugin_editor_window::step_aside_for_dialog(); },
                                  [] { plugin_editor_window::return_after_dialog(); } });
    Audio::close_editor_windows = [](const juce::AudioProcessor* p) { plugin_editor_window::close_windows_of(p); };
}

} // namespace

plugin_editor_window::plugin_editor_window(const juce::String& name, juce::AudioProcessor* p, window_format_type type)
    : juce::DocumentWindow(name,
                           juce::LookAndFeel::getDefaultLookAndFeel().isColourSpecified(
                               juce::ResizableWindow::backgroundColourId)
                               ? juce::LookAndFeel::getDefaultLookAndFeel().findColour(
                                   juce::ResizableWindow::backgroundColourId)
                               : juce::Colours::black,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      processor(p), format_type(type)
{
}

plugin_editor_window* plugin_editor_window::show_for_insert(Audio::Insert& insert, kiv::stage& stage,
                                                           const std::string& title)
{
    if (insert.nativeResource() == nullptr)
        return nullptr;
    juce::PluginDescription description = insert.description;
    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(insert.nativeResource()))
        instance->fillInPluginDescription(description);
    if (is_builtin(description))
        return nullptr;
    stage.reset_keyboard_state();
    auto* window = window_for(insert.nativeResource(), own_editor, title);
    window->setAlwaysOnTop(true);
    window->toFront(false);
    return window;
}

plugin_editor_window* plugin_editor_window::window_for(juce::AudioProcessor* processor, window_format_type type,
                                                       const std::string& title)
{
    install_hooks_once();
    for (auto* window : active_plugin_editor_windows)
        if (window->processor == processor && window->format_type == type)
            return window;

    // Making a plug-in's editor may make its GL context current.
    const platform::foreign_gl_guard guard;
    juce::AudioProcessorEditor* editor = processor->createEditorIfNeeded();
    window_format_type made = own_editor;
    if (editor == nullptr)
    {
        editor = new juce::GenericAudioProcessorEditor(*processor);
        made = generic_editor;
    }
    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(processor))
    {
        juce::PluginDescription description;
        instance->fillInPluginDescription(description);
        editor->setName(juce::String(title) + ": " + description.name);
    }

    auto* window = new plugin_editor_window(editor->getName(), processor, made);
    window->setSize(400, 300);
    window->setUsingNativeTitleBar(true);
    // The library cannot change an X window's stacking in place: it makes
    // the native window again, which takes the X windows that a plug-in's
    // view embeds in it down with it. So the window floats from the start,
    // before any view is inside.
    window->setAlwaysOnTop(true);
    window->setContentOwned(editor, true);
    window->centreWithSize(window->getWidth(), window->getHeight());
    window->setVisible(true);
    window->setWantsKeyboardFocus(false);
    active_plugin_editor_windows.push_back(window);
    return window;
}

plugin_editor_window::~plugin_editor_window()
{
    // The plug-in's editor may make its GL context current to clean up.
    const platform::foreign_gl_guard guard;
    auto& list = active_plugin_editor_windows;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    clearContentComponent();
}

void plugin_editor_window::close_windows_of(const juce::AudioProcessor* p)
{
    // Deleting a window edits the list: take the matching ones out first.
    std::vector<plugin_editor_window*> closing;
    for (auto* window : active_plugin_editor_windows)
        if (window->processor == p)
            closing.push_back(window);
    for (auto* window : closing)
        delete window;
}

void plugin_editor_window::key_target(kiv::stage* stage)
{
    explicit_key_target = stage;
}

void plugin_editor_window::step_aside_for_dialog()
{
    // Hidden, they keep floating: turning that off and on again would make
    // their native windows again (see window_for).
    for (auto* window : active_plugin_editor_windows)
        window->setVisible(false);
}

void plugin_editor_window::return_after_dialog()
{
    for (auto* window : active_plugin_editor_windows)
    {
        window->setVisible(true);
        window->toFront(false);
    }
}

bool plugin_editor_window::keyPressed(const juce::KeyPress& key)
{
    forwarded().key_pressed(key, pointer());
    return true;
}

bool plugin_editor_window::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown)
        forwarded().key_state_changed(pointer());
    return true;
}

void plugin_editor_window::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    forwarded().modifiers_changed(modifiers, pointer());
}

void plugin_editor_window::closeButtonPressed()
{
    delete this;
}

} // namespace event_surface
