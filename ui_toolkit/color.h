#pragma once
// The toolkit's one colour value: a 32-bit ARGB word with HSV read-outs and a
// perceptual lightness (CIE L*) that widgets use to derive hover, pressed and
// border shades from one base colour. Pure value type, any thread.
#include <cstdint>

namespace kiv {

class color
{
public:
    constexpr color() noexcept = default;
    /// The word as it stands, 0xAARRGGBB.
    constexpr color(std::uint32_t argb) noexcept : argb_(argb) {}
    /// From fractions 0..1; each byte is round(min(x, 1) * 255), halves away from zero.
    color(double red, double green, double blue, double alpha) noexcept;

    constexpr std::uint32_t argb() const noexcept { return argb_; }
    constexpr std::uint8_t alpha() const noexcept { return std::uint8_t(argb_ >> 24); }
    constexpr std::uint8_t red() const noexcept { return std::uint8_t(argb_ >> 16); }
    constexpr std::uint8_t green() const noexcept { return std::uint8_t(argb_ >> 8); }
    constexpr std::uint8_t blue() const noexcept { return std::uint8_t(argb_); }

    /// A channel as a fraction (byte / 255).
    double alpha_fraction() const noexcept;
    double red_fraction() const noexcept;
    double green_fraction() const noexcept;
    double blue_fraction() const noexcept;

    /// The same colour with another alpha byte.
    constexpr color with_alpha(std::uint8_t a) const noexcept
    {
        return color((argb_ & 0x00ffffffu) | (std::uint32_t(a) << 24));
    }

    /// Hue as a fraction of the circle, 0 up to 1; 0 for greys.
    double hue() const noexcept;
    /// 0 to 1.
    double saturation() const noexcept;
    /// The brightest channel, 0 to 1.
    double value() const noexcept;
    /// CIE 1976 L* / 100 of the sRGB colour (D65): 0 for black, 0.99998 for white.
    double luminosity() const noexcept;
    /// The same colour with L* set to 100 * l, a* and b* kept, alpha unchanged.
    color with_luminosity(double l) const noexcept;

    friend constexpr bool operator==(color, color) noexcept = default;

private:
    std::uint32_t argb_ = 0;
};

/// A colour from hue (fraction of the circle), saturation, value and alpha, all 0 to 1.
color hsva(double hue, double saturation, double value, double alpha) noexcept;

/// with_luminosity(max(1.5 L, 1)): greys and black become white, colours pale tints.
color hover_shade(color c) noexcept;
/// with_luminosity(L / 1.5).
color pressed_shade(color c) noexcept;
/// with_luminosity(L * factor).
color scaled_luminosity(color c, double factor) noexcept;

namespace colors {
inline constexpr color black {0xff000000u};
inline constexpr color dark_grey {0xff333333u};
inline constexpr color grey {0xff808080u};
inline constexpr color transparent {0x00000000u};
inline constexpr color white {0xffffffffu};
inline constexpr color vantor_blue {0xffb2d1ffu};
inline constexpr color red {0xffff0000u};
inline constexpr color green {0xff00ff00u};
inline constexpr color blue {0xff0000ffu};
inline constexpr color qv_purple {0xffa970ffu};
} // namespace colors

} // namespace kiv
