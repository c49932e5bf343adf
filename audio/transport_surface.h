#pragma once
// What the transport's parameters ask of the view of their song once a
// change has been made: the arrangement view implements it, the parameters
// call it on the main thread. Each call shows a state without acting on it
// (a toggle set this way does not run its action).
namespace Audio {

class TransportSurface
{
public:
    virtual ~TransportSurface() = default;

    /// Sets the transport panel's Play toggle to `on`, unless it already is.
    virtual void show_play(bool on) = 0;
    /// Sets the surface's follow flag, then turns the Record and Play toggles on or off.
    virtual void show_record(bool on) = 0;
    /// Sets the panel's visual-metronome toggle.
    virtual void show_visual_metronome(bool on) = 0;
    /// Shows the time signature in the surface's two fields and rescales its grid.
    virtual void show_time_signature(int numerator, int denominator) = 0;
    /// Moves the caret on its lane to the beat, scrolls to it and sets the follow flag.
    virtual void move_caret(double beats) = 0;
};

} // namespace Audio
