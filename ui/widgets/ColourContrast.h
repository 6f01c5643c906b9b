#pragma once

#include <QColor>

// Contrast as the web's accessibility guidelines measure it: from 1 (the same
// colour) to 21 (black on white). Text wants at least 4.5.
double contrastRatio(const QColor &first, const QColor &second);

inline constexpr double readableContrast = 4.5;

// The colour in the same hue, made darker or lighter as little as needed to
// read on the background; the colour itself when it already does.
QColor readableOn(const QColor &colour, const QColor &background, double ratio = readableContrast);
