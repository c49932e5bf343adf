#pragma once
// A titled group of preference rows: the title, and under it, indented, the
// body column that callers add the rows to. Main thread only.
#include "ui_toolkit/node.h"

#include <string>

namespace kiv { class text_node; class vbox; }

namespace views {

class section : public kiv::node
{
public:
    section(kiv::stage& stage, kiv::node* parent, std::string title);

    /// Its origin; as wide as the wider of title and body, as high as the body reaches.
    kiv::trect<double> bounds() const override;
    using kiv::node::bounds;

    kiv::text_node& title() const;
    /// The rows' column; re-run its lay_out() after adding rows.
    kiv::vbox& body() const;
};

} // namespace views
