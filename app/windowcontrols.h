// The window's inputs by what they hold: the names by which the form, its
// field help and the tests reach a control without knowing the form.
#pragma once

namespace srccalc {

// The window's text fields by what they hold. The secondary-side fields lie
// over their primary-referred twins; one of each pair is shown.
enum class TInputField {
    Vin, Cq1, Cq2, Cres, Ls1, Ls2, Lh, R2, Ratio, Iout, Vout, Vf,
    Ls2Secondary, R2Secondary, IoutSecondary, VoutSecondary,
    Ton, Toff, Steps, ExportPath, ExportName
};

// The window's check boxes by what they switch.
enum class TWindowSwitch {
    Ls2FollowsLs1, Cq2FollowsCq1, CresFollowsTiming,
    ShowTransformed,  // primary-referred fields and picture, not the secondary side
    AutoZoom, PeriodSearch, AutoDelete, Log
};

// The window's radio buttons: what the load fields give, and the view.
enum class TWindowOption {
    IoutGiven, VoutGiven, StartupView, SteadyView, LossSweepView,
    GainView, ZvsMapView, RangeView  // the design views (designview.h)
};

// The load sweep's four curves over the load current.
enum class TSweepLine { Vout, VSwitchOn, ISwitchOn, ISwitchOff };

}  // namespace srccalc
