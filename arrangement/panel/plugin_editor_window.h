#pragma once
// The native window that shows a plug-in's own editor, or a generic editor of
// its parameters when it has none. The window floats above the main window
// without taking its focus, hands the keys its editor does not use to the
// stage, steps aside while a modal dialog is up, and closes when its insert
// goes. A process-wide list holds the open windows, so that a second request
// for the same processor finds its window again. Main thread only.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Audio { class Insert; }
namespace kiv { class stage; }
namespace platform { class forwarded_keys; }

namespace event_surface {

class plugin_editor_window final : public juce::DocumentWindow
{
public:
    enum window_format_type : int
    {
        /// The processor's own editor.
        own_editor = 0,
        /// The generic editor of its parameters.
        generic_editor = 1
    };

    /// The window showing `processor`'s editor, made and shown always on top
    /// when there is none yet, titled `title` + ": " + the plug-in's name. Only windows with the
    /// plug-in's own editor are found again: a processor without one gets
    /// another generic window on every request. Never null for a processor.
    static plugin_editor_window* window_for(juce::AudioProcessor* processor, window_format_type type,
                                            const std::string& title);

    /// Shows the own editor of the insert's plug-in (window_for) always on top
    /// and in front, without taking the focus; nothing, and null, for an
    /// insert without an instance or a built-in. The stage forgets the keys
    /// held meanwhile: the window takes their release.
    static plugin_editor_window* show_for_insert(Audio::Insert& insert, kiv::stage& stage, const std::string& title);

    /// The open windows in order of creation; each adds and removes itself.
    static std::vector<plugin_editor_window*> active_plugin_editor_windows;

    /// Closes every window of the processor, and no other.
    static void close_windows_of(const juce::AudioProcessor* processor);

    /// Where forwarded keys go; the application's stage when none is set.
    static void key_target(kiv::stage* stage);

    /// Around a modal dialog: every window is hidden (its native window stays,
    /// with the plug-in's embedded view, and stays always on top), and
    /// afterwards shown again in front, without taking the focus.
    static void step_aside_for_dialog();
    static void return_after_dialog();

    /// Removes its entry from the list and deletes the editor.
    ~plugin_editor_window() override;

    float getDesktopScaleFactor() const override { return 1.0f; }
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    /// The window deletes itself.
    void closeButtonPressed() override;

    juce::AudioProcessor* const processor;
    const window_format_type format_type;

private:
    plugin_editor_window(const juce::String& name, juce::AudioProcessor* processor, window_format_type type);
};

} // namespace event_surface
