#pragma once
// What the stage's clipboard reader and writer need of the system clipboard:
// the pasteboards' content by kind. The window's platform layer supplies the
// real one; a stage without a window keeps an in-memory one.
#include <optional>
#include <string>
#include <vector>

namespace kiv {

enum class clipboard_type : int { general = 0, drag = 1 };

/// One pasteboard's content, by the kinds the reader tells apart.
struct pasteboard_content
{
    std::vector<std::string> file_names;
    std::optional<std::string> file_url_path;
    std::optional<std::string> text;
    /// The private envelope {"data": ..., "type": ...} as compact JSON.
    std::optional<std::string> envelope;
};

class clipboard_backend
{
public:
    virtual ~clipboard_backend() = default;
    /// Replaces the general pasteboard's content.
    virtual void write(const pasteboard_content& content) = 0;
    virtual pasteboard_content read(clipboard_type which) const = 0;
    /// What the drag being dropped carries, until the next drop.
    virtual void set_drag(const pasteboard_content& content) = 0;
    /// Empties both pasteboards of what this process put there; what another
    /// program put on the general one since stays.
    virtual void clear_own() = 0;
};

/// The clipboard of a stage without a window, and of tests.
class memory_clipboard final : public clipboard_backend
{
public:
    void write(const pasteboard_content& content) override { general = content; }
    pasteboard_content read(clipboard_type which) const override
    {
        return which == clipboard_type::general ? general : drag;
    }
    void set_drag(const pasteboard_content& content) override { drag = content; }
    /// In memory every content is this process's own.
    void clear_own() override
    {
        general = {};
        drag = {};
    }

    pasteboard_content general;
    pasteboard_content drag;
};

} // namespace kiv
