#pragma once
// The look of the preferences' plain buttons: label and border in the
// preferences' text colour, lighter under the pointer, darker when pressed,
// a faint fill on hover. Main thread only.
namespace kiv { class text_button; }

namespace views {

/// Corner radius 5, border width 1, label size 14, in the normal state.
void dress_preference_button(kiv::text_button& button);

} // namespace views
