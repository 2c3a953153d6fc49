// make_tiles' painting kit (colours, distances, canvas, pens, fills, palette) and its sprites' declarations.
#pragma once

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "tiles.h"

const int CELL = 64;

// A colour with straight (not premultiplied) alpha, every channel 0..1.
struct Colour {
    double r;
    double g;
    double b;
    double a;
};

// The picture being drawn: RGBA doubles, row by row.
struct Canvas {
    double *pixels;
    int width;
    int height;
};

// One atlas cell being painted; shapes are given in the cell's own pixel coordinates, 0..64, and drawn
// enlarged by `zoom` about the point (pivotX, pivotY). The icon draws a cell larger still: `scale` output
// pixels to a cell pixel over `span` x `span` output pixels.
struct Pen {
    Canvas *canvas;
    int originX;
    int originY;
    double zoom;
    double pivotX;
    double pivotY;
    double scale = 1.0;
    int span = CELL;
};

// ---------------------------------------------------------------------------------------------------------------
// Colours

inline Colour rgb(int r, int g, int b, double a = 1.0) {
    Colour colour = {r / 255.0, g / 255.0, b / 255.0, a};
    return colour;
}

inline double clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

inline Colour mix(Colour x, Colour y, double t) {
    t = clamp01(t);
    Colour colour = {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    return colour;
}

// Towards white for amount > 0, towards black for amount < 0.
inline Colour shade(Colour c, double amount) {
    Colour target = amount > 0 ? rgb(255, 255, 255) : rgb(0, 0, 0);
    target.a = c.a;
    return mix(c, target, amount > 0 ? amount : -amount);
}

inline Colour withAlpha(Colour c, double a) {
    c.a = a;
    return c;
}

// A fixed pseudo-random value in 0..1 for an integer position: the same on every run.
inline double noise(int x, int y, uint32_t seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFu) / 65535.0;
}

// ---------------------------------------------------------------------------------------------------------------
// Signed distances in pixels: negative inside a shape, positive outside.

inline double length(double x, double y) {
    return sqrt(x * x + y * y);
}

inline double sdCircle(double x, double y, double cx, double cy, double r) {
    return length(x - cx, y - cy) - r;
}

// Box centred at (cx, cy) with half sizes hw, hh and corner radius r.
inline double sdBox(double x, double y, double cx, double cy, double hw, double hh, double r) {
    double qx = fabs(x - cx) - hw + r;
    double qy = fabs(y - cy) - hh + r;
    double outside = length(qx > 0 ? qx : 0, qy > 0 ? qy : 0);
    double inside = qx > qy ? qx : qy;
    return outside + (inside < 0 ? inside : 0) - r;
}

// Box given by its edges.
inline double sdRect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    return sdBox(x, y, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, r);
}

// Line segment from (ax, ay) to (bx, by) with round ends, half thickness r.
inline double sdCapsule(double x, double y, double ax, double ay, double bx, double by, double r) {
    double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    double t = clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return length(px - dx * t, py - dy * t) - r;
}

// Axis-aligned ellipse (an approximation, good for the mild shapes drawn here).
inline double sdEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    double k = length((x - cx) / rx, (y - cy) / ry);
    return (k - 1.0) * (rx < ry ? rx : ry);
}

// Polygon with n corners (xs, ys), either winding.
inline double sdPolygon(double x, double y, const double *xs, const double *ys, int n) {
    double d = (x - xs[0]) * (x - xs[0]) + (y - ys[0]) * (y - ys[0]);
    double sign = 1.0;
    for (int i = 0, j = n - 1; i < n; j = i, i++) {
        double ex = xs[j] - xs[i], ey = ys[j] - ys[i];
        double wx = x - xs[i], wy = y - ys[i];
        double t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        double bx = wx - ex * t, by = wy - ey * t;
        double dd = bx * bx + by * by;
        if (dd < d) {
            d = dd;
        }
        bool c1 = y >= ys[i], c2 = y<ys[j], c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            sign = -sign;
        }
    }
    return sign * sqrt(d);
}

inline double sdTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    const double xs[3] = {ax, bx, cx};
    const double ys[3] = {ay, by, cy};
    return sdPolygon(x, y, xs, ys, 3);
}

inline double unite(double a, double b) {
    return a < b ? a : b;
}
inline double intersect(double a, double b) {
    return a > b ? a : b;
}
inline double subtract(double a, double b) {
    return intersect(a, -b);
}
// The band of thickness t around a shape's edge.
inline double outline(double d, double t) {
    return fabs(d) - t / 2;
}

// Share of a pixel that a shape covers, from its distance at the pixel's centre.
inline double coverage(double d) {
    return clamp01(0.5 - d);
}

// ---------------------------------------------------------------------------------------------------------------
// Painting

inline void blendPixel(Canvas *canvas, int x, int y, Colour c, double cover) {
    double a = c.a * cover;
    if (a <= 0.0 || x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) {
        return;
    }
    double *p = canvas->pixels + 4 * ((size_t)y * canvas->width + x);
    double below = p[3] * (1.0 - a);
    double out = a + below;
    p[0] = (c.r * a + p[0] * below) / out;
    p[1] = (c.g * a + p[1] * below) / out;
    p[2] = (c.b * a + p[2] * below) / out;
    p[3] = out;
}

// Fills a shape (distance function) with a paint (colour function), both of cell coordinates.
template <typename Shape, typename Paint> void fillWith(const Pen &pen, Shape shape, Paint paint) {
    for (int py = 0; py < pen.span; py++) {
        for (int px = 0; px < pen.span; px++) {
            double x = pen.pivotX + ((px + 0.5) / pen.scale - pen.pivotX) / pen.zoom;
            double y = pen.pivotY + ((py + 0.5) / pen.scale - pen.pivotY) / pen.zoom;
            double cover = coverage(shape(x, y) * pen.zoom * pen.scale);
            if (cover > 0.0) {
                blendPixel(pen.canvas, pen.originX + px, pen.originY + py, paint(x, y), cover);
            }
        }
    }
}

template <typename Shape> void fill(const Pen &pen, Shape shape, Colour colour) {
    fillWith(pen, shape, [colour](double, double) { return colour; });
}

// A blurred fill that fades out over `blur` pixels around the shape's edge: shadows and glows.
template <typename Shape> void fillSoft(const Pen &pen, Shape shape, Colour colour, double blur) {
    for (int py = 0; py < pen.span; py++) {
        for (int px = 0; px < pen.span; px++) {
            double x = pen.pivotX + ((px + 0.5) / pen.scale - pen.pivotX) / pen.zoom;
            double y = pen.pivotY + ((py + 0.5) / pen.scale - pen.pivotY) / pen.zoom;
            double t = clamp01(0.5 - shape(x, y) * pen.zoom / blur);
            blendPixel(pen.canvas, pen.originX + px, pen.originY + py, colour, t * t * (3.0 - 2.0 * t));
        }
    }
}

// Vertical gradient from `top` at y0 to `bottom` at y1.
struct Gradient {
    Colour top;
    Colour bottom;
    double y0;
    double y1;
};

inline Colour gradientAt(const Gradient &g, double y) {
    return mix(g.top, g.bottom, (y - g.y0) / (g.y1 - g.y0));
}

// Maps a point of a picture turned clockwise by quarter turns about the cell's centre back to the
// point of the unturned picture, so that a picture drawn pointing up can point any way.
inline void turn(double *x, double *y, int quarterTurns) {
    double u = *x - 32.0, v = *y - 32.0;
    for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; i++) {
        double t = u;
        u = v;
        v = -t;
    }
    *x = u + 32.0;
    *y = v + 32.0;
}

// ---------------------------------------------------------------------------------------------------------------
// The palette

const Colour INK = {0.11, 0.09, 0.10, 1.0}; // outlines
const Colour ICON = {0.99, 0.97, 0.91, 1.0};
const Colour SHADOW = {0.0, 0.0, 0.05, 1.0};

const Colour NAVY = {0.106, 0.157, 0.235, 1.0};
const Colour PLUM = {0.240, 0.120, 0.280, 1.0};
const Colour SAND = {0.878, 0.812, 0.655, 1.0};
const Colour BRICK = {0.706, 0.329, 0.227, 1.0};
const Colour MORTAR = {0.420, 0.300, 0.260, 1.0};
const Colour WOOD = {0.812, 0.545, 0.275, 1.0};
const Colour WOOD_DARK = {0.290, 0.172, 0.090, 1.0};
const Colour MINT = {0.290, 0.760, 0.560, 1.0};
const Colour MINT_DARK = {0.080, 0.270, 0.200, 1.0};
const Colour TEAL = {0.165, 0.616, 0.561, 1.0};
const Colour GLOW = {0.250, 0.900, 0.780, 1.0};
const Colour SLATE = {0.200, 0.231, 0.286, 1.0};
const Colour CORAL = {0.906, 0.435, 0.318, 1.0};
const Colour SKIN = {0.965, 0.800, 0.640, 1.0};
const Colour DENIM = {0.180, 0.300, 0.460, 1.0};
const Colour GOLD = {1.000, 0.820, 0.250, 1.0};

// ---------------------------------------------------------------------------------------------------------------
// The sprites, each drawn into the cell under a pen (make_tiles_sprites.cpp)

void drawFloor(const Pen &pen);
void drawWall(const Pen &pen);
void drawTarget(const Pen &pen);
// A crate in the given wood colours; `done` marks it as standing on a target.
void drawCrate(const Pen &pen, Colour wood, Colour dark, bool done);
void drawPlayer(const Pen &cell);
// The sprite of an atlas id; an id outside the table gives the picture for unknown ids.
void drawSprite(const Pen &pen, Tile tile);
