// What the two X probes (xlatency, xstartup) share: the clock, a rectangle
// XDamage reported, the window tree, and the medians they report. Include it
// after every Qt header: X11's define Bool, Status and others as macros.
#pragma once

#include <QtGlobal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace xprobe {

using Clock = std::chrono::steady_clock;

inline double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A rectangle drawn on a window, and when the probe heard of it.
struct Drawn {
    Window window;
    XRectangle area;
    Clock::time_point at;
};

// f(window) for window and every window below it.
template <class F> void visitWindows(Display *display, Window window, const F &f)
{
    f(window);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        visitWindows(display, children[i], f);
    if (children)
        XFree(children);
}

// A window's one-number property (such as _NET_WM_PID), -1 where it has none.
inline qint64 propertyCardinal(Display *display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) != Success ||
        !data)
        return -1;
    const qint64 value = items == 1 && format == 32 ? qint64(*reinterpret_cast<long *>(data)) : -1;
    XFree(data);
    return value;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// One figure of every measurement.
template <class Row> std::vector<double> pick(const std::vector<Row> &rows, double Row::*member)
{
    std::vector<double> values;
    values.reserve(rows.size());
    for (const Row &row : rows)
        values.push_back(row.*member);
    return values;
}

} // namespace xprobe
