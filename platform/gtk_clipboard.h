#pragma once
// The system clipboard through GTK: the stage's envelope under the private
// target "qv-json", plain text under the usual text targets, and file lists
// as "text/uri-list". Reads wait in a nested main loop for the owner's answer.
// Main thread only.
#include "ui_toolkit/clipboard.h"

namespace platform {

class gtk_clipboard_backend final : public kiv::clipboard_backend
{
public:
    void write(const kiv::pasteboard_content& content) override;
    kiv::pasteboard_content read(kiv::clipboard_type which) const override;
    void set_drag(const kiv::pasteboard_content& content) override { drag_ = content; }
    void clear_own() override;

private:
    kiv::pasteboard_content drag_;
};

/// The private target of the stage's envelope.
inline constexpr const char* envelope_target = "qv-json";

} // namespace platform
