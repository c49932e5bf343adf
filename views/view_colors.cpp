#include "views/view_colors.h"

namespace views {

kiv::color bg_color()
{
    static const kiv::color computed = [] {
        const kiv::color base = kiv::color(0xff1d232au).with_luminosity(0.08942658337229442);
        return kiv::pressed_shade(kiv::pressed_shade(base));
    }();
    return computed;
}

} // namespace views
