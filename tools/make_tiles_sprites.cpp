// The atlas's sprites drawn with make_tiles' painting kit: backgrounds, level pieces, buttons, keys and cursor.
#include "make_tiles.h"

// ---------------------------------------------------------------------------------------------------------------
// Backgrounds, floor and wall (opaque)

namespace {

// Normal background: deep navy with a faint lattice of small diamonds.
void drawBackground(const Pen &pen) {
    fill(
        pen, [](double, double) { return -1.0; }, NAVY);
    auto diamonds = [](double x, double y) {
        double u = fmod(x, 16.0) - 8.0, v = fmod(y, 16.0) - 8.0;
        return (fabs(u) + fabs(v)) * 0.7071 - 1.6;
    };
    fill(pen, diamonds, withAlpha(shade(NAVY, 0.16), 1.0));
}

// Alternative background: deep plum with soft diagonal bands.
void drawBackgroundAlt(const Pen &pen) {
    fill(
        pen, [](double, double) { return -1.0; }, PLUM);
    auto bands = [](double x, double y) {
        double u = fmod(x + y, 32.0);
        return fabs(u - 16.0) * 0.7071 - 4.0;
    };
    fill(pen, bands, shade(PLUM, 0.07));
}

} // namespace

// Floor: one sandstone flag per cell, lit from the top left, with a thin joint at its right and bottom.
void drawFloor(const Pen &pen) {
    fillWith(
        pen, [](double, double) { return -1.0; },
        [](double x, double y) {
            int px = (int)x, py = (int)y;
            double grain = noise(px, py, 7) * 0.04 + noise(px / 3, py / 3, 8) * 0.05;
            Colour c = shade(SAND, 0.04 - grain - (x + y) / 128.0 * 0.06);
            if (px == 63 || py == 63) {
                return shade(SAND, -0.38);
            }
            if (px == 62 || py == 62) {
                return shade(c, -0.16);
            }
            if (px <= 1 || py <= 1) {
                return shade(c, 0.30);
            }
            return c;
        });
}

// Wall: offset rows of bevelled bricks in mortar; the rows line up across neighbouring cells.
void drawWall(const Pen &pen) {
    fillWith(
        pen, [](double, double) { return -1.0; },
        [](double x, double y) { return shade(MORTAR, -0.15 * noise((int)x, (int)y, 11)); });
    for (int row = 0; row < 4; row++) {
        double offset = (row % 2) * 16.0;
        for (int b = -1; b < 2; b++) {
            double x0 = b * 32.0 + offset + 1.0, y0 = row * 16.0 + 1.0;
            double x1 = x0 + 30.0, y1 = y0 + 14.0;
            // Bricks cut by the cell's edge get the colour of their other half.
            int brickIndex = ((int)((x0 + 63.0) / 32.0) % 2) + 2 * row;
            Colour base = shade(BRICK, (noise(brickIndex, row, 3) - 0.5) * 0.22);
            auto brick = [x0, y0, x1, y1](double x, double y) { return sdRect(x, y, x0, y0, x1, y1, 1.5); };
            fillWith(pen, brick, [base, y0, y1](double x, double y) {
                double t = (y - y0) / (y1 - y0);
                Colour c = shade(base, 0.10 - 0.20 * t);
                return shade(c, -0.12 * noise((int)x, (int)y, 5));
            });
            // Light top edge and dark bottom edge of each brick.
            fill(
                pen,
                [brick, y0](double x, double y) { return intersect(outline(brick(x, y) + 1.0, 2.0), y - y0 - 3.0); },
                withAlpha(shade(base, 0.45), 0.8));
            fill(
                pen,
                [brick, y1](double x, double y) { return intersect(outline(brick(x, y) + 1.0, 2.0), y1 - y - 3.0); },
                withAlpha(shade(base, -0.45), 0.8));
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Level pieces (transparent around the picture)

// A glowing ring with four small diamonds beyond it on its diagonals. The ring runs around the face of a figure
// standing on the target and its glow spreads outwards only: the editor draws the target over the figure,
// whose face must still show, and play draws the figure over the target, which must still show around it.
void drawTarget(const Pen &pen) {
    const double radius = 24.0;
    const double width = 4.5;
    auto ring = [=](double x, double y) { return outline(sdCircle(x, y, 32, 32, radius), width); };
    auto rays = [](double x, double y) {
        double u = fabs(x - 32.0) - 21.0, v = fabs(y - 32.0) - 21.0;
        return (fabs(u) + fabs(v)) * 0.7071 - 2.4;
    };
    fillWith(
        pen, [](double x, double y) { return sdCircle(x, y, 32, 32, 31.5); },
        [=](double x, double y) {
            double beyond = sdCircle(x, y, 32, 32, radius + width / 2);
            double t = beyond < 0 ? 0.0 : clamp01(1.0 - beyond / 6.0);
            return withAlpha(GLOW, 0.55 * t * t);
        });
    fill(
        pen, [=](double x, double y) { return unite(ring(x, y), rays(x, y)) - 1.5; }, withAlpha(MINT_DARK, 0.9));
    fill(
        pen, [=](double x, double y) { return unite(ring(x, y), rays(x, y)); }, GLOW);
}

// A wooden crate in the given wood colours; `done` marks it as standing on a target.
void drawCrate(const Pen &pen, Colour wood, Colour dark, bool done) {
    if (done) {
        fillSoft(
            pen, [](double x, double y) { return sdBox(x, y, 32, 32, 27, 27, 6); }, withAlpha(GOLD, 0.9), 9.0);
    } else {
        fillSoft(
            pen, [](double x, double y) { return sdBox(x, y, 34, 35, 26, 26, 6); }, withAlpha(SHADOW, 0.45), 6.0);
    }
    auto outer = [](double x, double y) { return sdBox(x, y, 32, 32, 27, 27, 4); };
    auto inner = [](double x, double y) { return sdBox(x, y, 32, 32, 17, 17, 1.5); };
    fill(pen, outer, dark);
    // The frame of planks around the crate.
    fillWith(
        pen, [outer](double x, double y) { return outer(x, y) + 2.0; },
        [wood](double x, double y) {
            double grain = noise(0, (int)y, 21) * 0.10 + noise((int)x / 6, (int)y, 22) * 0.06;
            return shade(shade(wood, 0.12 - (y / 64.0) * 0.22), -grain);
        });
    // Highlight along the top and left of the frame.
    fill(
        pen, [outer](double x, double y) { return intersect(outline(outer(x, y) + 3.0, 1.6), (x + y) - 60.0); },
        withAlpha(shade(wood, 0.6), 0.7));
    // The inner panel: three vertical boards.
    fill(
        pen, [inner](double x, double y) { return inner(x, y) - 1.5; }, dark);
    fillWith(pen, inner, [wood](double x, double y) {
        double grain = noise((int)x, 0, 23) * 0.10 + noise((int)x, (int)y / 5, 24) * 0.05;
        return shade(shade(wood, -0.22 - grain), (y - 32.0) / 200.0);
    });
    for (int i = 1; i < 3; i++) {
        double seam = 15.0 + i * 34.0 / 3.0;
        fill(
            pen, [inner, seam](double x, double y) { return intersect(inner(x, y), fabs(x - seam) - 0.7); },
            withAlpha(dark, 0.8));
    }
    // The diagonal brace.
    fill(
        pen, [](double x, double y) { return sdCapsule(x, y, 17, 47, 47, 17, 6.0); }, dark);
    fillWith(
        pen, [](double x, double y) { return sdCapsule(x, y, 17, 47, 47, 17, 4.5); },
        [wood](double x, double y) {
            double along = (x - y) / 2.0;
            return shade(wood, 0.05 - noise((int)(along), (int)((x + y) / 3.0), 25) * 0.12);
        });
    // Nails in the corners.
    const double nails[4][2] = {{10.5, 10.5}, {53.5, 10.5}, {10.5, 53.5}, {53.5, 53.5}};
    for (const auto &n : nails) {
        double nx = n[0], ny = n[1];
        fill(
            pen, [nx, ny](double x, double y) { return sdCircle(x, y, nx, ny, 2.2); }, shade(dark, -0.3));
        fill(
            pen, [nx, ny](double x, double y) { return sdCircle(x, y, nx - 0.6, ny - 0.6, 0.9); },
            withAlpha(rgb(255, 255, 255), 0.6));
    }
    if (done) {
        // A badge with a check mark over the brace.
        fill(
            pen, [](double x, double y) { return sdCircle(x, y, 32, 32, 11.5); }, MINT_DARK);
        fill(
            pen, [](double x, double y) { return sdCircle(x, y, 32, 32, 10); }, ICON);
        auto check = [](double x, double y) {
            return unite(sdCapsule(x, y, 26.5, 32.5, 30.5, 36.5, 2.2), sdCapsule(x, y, 30.5, 36.5, 38, 27.5, 2.2));
        };
        fill(pen, check, shade(MINT, -0.35));
    }
}

// The figure: a cheerful worker in a cap, seen from the front, drawn a little larger than its sketch.
void drawPlayer(const Pen &cell) {
    Pen pen = cell;
    pen.zoom = 1.12;
    pen.pivotY = 33.0;
    fillSoft(
        pen, [](double x, double y) { return sdEllipse(x, y, 32, 56, 15, 4); }, withAlpha(SHADOW, 0.45), 4.0);

    auto legs = [](double x, double y) {
        return unite(sdCapsule(x, y, 26.5, 42, 26.5, 51, 4.2), sdCapsule(x, y, 37.5, 42, 37.5, 51, 4.2));
    };
    auto shoes = [](double x, double y) {
        return unite(sdEllipse(x, y, 25.5, 53.5, 5.8, 3.4), sdEllipse(x, y, 38.5, 53.5, 5.8, 3.4));
    };
    auto arms = [](double x, double y) {
        return unite(sdCapsule(x, y, 22, 33, 17.5, 42, 3.6), sdCapsule(x, y, 42, 33, 46.5, 42, 3.6));
    };
    auto hands = [](double x, double y) {
        return unite(sdCircle(x, y, 17.5, 43.5, 3.7), sdCircle(x, y, 46.5, 43.5, 3.7));
    };
    auto body = [](double x, double y) { return sdBox(x, y, 32, 38, 11, 9.5, 6); };
    auto head = [](double x, double y) { return sdCircle(x, y, 32, 21, 12.5); };
    auto cap = [](double x, double y) {
        return unite(intersect(sdCircle(x, y, 32, 20, 13.3), y - 16.0), sdCapsule(x, y, 20, 16.5, 44, 16.5, 2.4));
    };
    auto figure = [=](double x, double y) {
        double d = unite(unite(legs(x, y), shoes(x, y)), unite(arms(x, y), hands(x, y)));
        return unite(unite(d, body(x, y)), unite(head(x, y), cap(x, y)));
    };
    // A dark outline around the whole figure, so it stands out on any floor.
    fill(
        pen, [figure](double x, double y) { return figure(x, y) - 1.8; }, INK);

    fill(pen, legs, DENIM);
    fill(pen, shoes, rgb(74, 48, 36));
    fillWith(pen, body, [](double, double y) { return shade(CORAL, 0.10 - (y - 28.0) / 70.0); });
    // Bib of the overalls with two buttons.
    fill(
        pen, [body](double x, double y) { return intersect(body(x, y), sdBox(x, y, 32, 43, 7.5, 6.5, 2)); }, DENIM);
    fill(
        pen, [](double x, double y) { return unite(sdCircle(x, y, 27.5, 38.5, 1.2), sdCircle(x, y, 36.5, 38.5, 1.2)); },
        GOLD);
    fill(pen, arms, CORAL);
    fill(pen, hands, SKIN);
    fillWith(pen, head, [](double x, double y) { return shade(SKIN, -(x + y - 53.0) / 220.0); });
    // Cheeks, eyes and a smile.
    fill(
        pen, [](double x, double y) { return unite(sdCircle(x, y, 24.5, 26.5, 2.3), sdCircle(x, y, 39.5, 26.5, 2.3)); },
        withAlpha(rgb(240, 130, 120), 0.55));
    fill(
        pen,
        [](double x, double y) {
            return unite(sdEllipse(x, y, 27.5, 22.5, 2.1, 2.9), sdEllipse(x, y, 36.5, 22.5, 2.1, 2.9));
        },
        INK);
    fill(
        pen,
        [](double x, double y) { return unite(sdCircle(x, y, 28.1, 21.5, 0.85), sdCircle(x, y, 37.1, 21.5, 0.85)); },
        ICON);
    fill(
        pen, [](double x, double y) { return intersect(outline(sdCircle(x, y, 32, 24.5, 5.0), 1.7), 27.5 - y); }, INK);
    // The cap with its brim.
    fillWith(pen, cap, [](double, double y) { return shade(TEAL, 0.15 - (y - 8.0) / 50.0); });
    fill(
        pen, [](double x, double y) { return sdCapsule(x, y, 20, 16.5, 44, 16.5, 2.4); }, shade(TEAL, -0.35));
    fill(
        pen, [](double x, double y) { return sdCircle(x, y, 32, 7.2, 1.8); }, GOLD);
}

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Buttons: a bevelled rounded face in a colour, with a light icon

void drawButtonBase(const Pen &pen, Colour base) {
    fillSoft(
        pen, [](double x, double y) { return sdBox(x, y, 32, 34, 26, 26, 12); }, withAlpha(SHADOW, 0.5), 5.0);
    auto rim = [](double x, double y) { return sdBox(x, y, 32, 32, 27, 27, 12); };
    fill(pen, rim, shade(base, -0.65));
    // The side of the button, seen below its face.
    fill(
        pen, [rim](double x, double y) { return rim(x, y) + 1.5; }, shade(base, -0.35));
    auto face = [](double x, double y) { return sdBox(x, y, 32, 30.5, 25.5, 24.0, 10.5); };
    Gradient g = {shade(base, 0.22), shade(base, -0.06), 6.0, 54.0};
    fillWith(pen, face, [g](double, double y) { return gradientAt(g, y); });
    // A shine along the top of the face.
    fill(
        pen, [face](double x, double y) { return intersect(outline(face(x, y) + 1.2, 1.6), y - 22.0); },
        withAlpha(rgb(255, 255, 255), 0.35));
}

// Draws an icon (distance function) in the light icon colour with a soft shadow.
template <typename Shape> void drawIcon(const Pen &pen, Shape icon) {
    fill(
        pen, [icon](double x, double y) { return icon(x - 0.5, y - 1.8) - 0.6; }, withAlpha(SHADOW, 0.35));
    fill(pen, icon, ICON);
}

// An arrow pointing up, turned by quarter turns clockwise.
void drawArrowButton(const Pen &pen, int quarterTurns) {
    drawButtonBase(pen, TEAL);
    drawIcon(pen, [quarterTurns](double x, double y) {
        turn(&x, &y, quarterTurns);
        y += 1.5; // the face sits a little above the cell's centre
        double head = sdTriangle(x, y, 32, 16, 46, 32, 18, 32) - 2.0;
        double shaft = sdBox(x, y, 32, 38, 5, 9, 2);
        return unite(head, shaft);
    });
}

void drawExitButton(const Pen &pen) {
    drawButtonBase(pen, rgb(214, 140, 48));
    auto arrow = [](double x, double y) {
        double head = sdTriangle(x, y, 13, 30.5, 24, 20, 24, 41) - 1.2;
        double shaft = sdBox(x, y, 30, 30.5, 9, 3.5, 1.5);
        return unite(head, shaft);
    };
    drawIcon(pen, [arrow](double x, double y) {
        // A doorway with the arrow leaving it to the left.
        double frame = subtract(sdRect(x, y, 29, 14, 47, 47, 2.5), sdRect(x, y, 33, 18, 43, 47.5, 1));
        double door = subtract(frame, arrow(x, y) - 2.5);
        return unite(door, arrow(x, y));
    });
}

void drawSaveButton(const Pen &pen) {
    drawButtonBase(pen, rgb(58, 120, 181));
    drawIcon(pen, [](double x, double y) {
        // A floppy disk: chamfered body, the shutter at the top and the label below.
        const double bodyX[5] = {17, 41, 47, 47, 17}, bodyY[5] = {14, 14, 20, 47, 47};
        double body = sdPolygon(x, y, bodyX, bodyY, 5) - 0.5;
        double shutter = sdRect(x, y, 23, 12, 39, 24, 1);
        double slot = sdRect(x, y, 33, 16, 36.5, 21.5, 0.5);
        double label = sdRect(x, y, 22, 31, 42, 43, 1.5);
        double line = unite(sdRect(x, y, 25, 34.5, 39, 36, 0.5), sdRect(x, y, 25, 38.5, 39, 40, 0.5));
        return unite(unite(subtract(subtract(body, shutter), label), slot), line);
    });
}

void drawAddButton(const Pen &pen) {
    drawButtonBase(pen, rgb(74, 154, 78));
    drawIcon(pen, [](double x, double y) {
        return unite(sdCapsule(x, y, 32, 17, 32, 44, 4.0), sdCapsule(x, y, 18.5, 30.5, 45.5, 30.5, 4.0));
    });
}

void drawRestartButton(const Pen &pen) {
    drawButtonBase(pen, rgb(122, 92, 176));
    drawIcon(pen, [](double x, double y) {
        // A ring open at its top right, with an arrow head at the top going round clockwise.
        double ring = outline(sdCircle(x, y, 32, 31, 12), 5.0);
        double quarter = intersect(32.0 - x, y - 31.0); // inside where x > 32 and y < 31
        double arc = subtract(ring, quarter);
        double head = sdTriangle(x, y, 43, 19, 32, 10.5, 32, 27.5) - 0.8;
        return unite(arc, head);
    });
}

void drawDeleteButton(const Pen &pen) {
    drawButtonBase(pen, rgb(192, 70, 58));
    drawIcon(pen, [](double x, double y) {
        // A bin with a lid and a handle, its body cut by three slots.
        double lid = sdCapsule(x, y, 19, 19, 45, 19, 2.5);
        double handle = subtract(sdRect(x, y, 27, 13, 37, 20, 2), sdRect(x, y, 30, 15.5, 34, 20, 0.5));
        const double bodyX[4] = {21, 43, 41, 23}, bodyY[4] = {24, 24, 47, 47};
        double body = sdPolygon(x, y, bodyX, bodyY, 4) - 1.0;
        double slots = unite(unite(sdCapsule(x, y, 27, 29, 27.5, 42, 1.3), sdCapsule(x, y, 32, 29, 32, 42, 1.3)),
                             sdCapsule(x, y, 37, 29, 36.5, 42, 1.3));
        return unite(unite(lid, handle), subtract(body, slots));
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Key caps and wide buttons: dark slate faces that carry an orange-brown label

double keyRim(double x, double y) {
    return sdBox(x, y, 32, 32, 28, 28, 9);
}
double keyFace(double x, double y) {
    return sdBox(x, y, 32, 30, 24, 23, 7);
}

void drawKey(const Pen &pen) {
    fillSoft(
        pen, [](double x, double y) { return sdBox(x, y, 32, 34, 27, 27, 9); }, withAlpha(SHADOW, 0.5), 4.0);
    fill(pen, keyRim, shade(SLATE, -0.55));
    fill(
        pen, [](double x, double y) { return keyRim(x, y) + 1.5; }, shade(SLATE, 0.12));
    // The top of the key: slightly dished, lighter at the top.
    Gradient g = {shade(SLATE, 0.10), shade(SLATE, -0.10), 7.0, 53.0};
    fillWith(pen, keyFace, [g](double, double y) { return gradientAt(g, y); });
    fill(
        pen, [](double x, double y) { return intersect(outline(keyFace(x, y) + 0.8, 1.2), y - 14.0); },
        withAlpha(rgb(255, 255, 255), 0.22));
}

// The pieces of a wide button: the band runs across the whole cell, so pieces join seamlessly,
// and every colour depends on the row only.
// end = -1 for the left end, 0 for a middle piece, +1 for the right end.
void drawButtonPiece(const Pen &pen, int end) {
    // The band's shapes: for an end, a rounded box reaching far past the open side.
    auto box = [end](double x, double y, double hh, double r, double inset) {
        if (end == 0) {
            return fabs(y - 32.0) - hh;
        }
        double left = end < 0 ? 4.0 + inset : -100.0;
        double right = end < 0 ? 164.0 : 60.0 - inset;
        return sdBox(x, y, (left + right) / 2.0, 32.0, (right - left) / 2.0, hh, r);
    };
    fillSoft(
        pen, [box](double x, double y) { return box(x, y - 2.0, 25.0, 13.0, 0.0); }, withAlpha(SHADOW, 0.5), 4.0);
    fill(
        pen, [box](double x, double y) { return box(x, y, 26.0, 14.0, 0.0); }, shade(SLATE, -0.55));
    fill(
        pen, [box](double x, double y) { return box(x, y, 24.5, 12.5, 1.5); }, shade(SLATE, 0.12));
    Gradient g = {shade(SLATE, 0.10), shade(SLATE, -0.10), 9.0, 53.0};
    fillWith(
        pen, [box](double x, double y) { return box(x, y - 2.0, 22.5, 10.5, 3.5); },
        [g](double, double y) { return gradientAt(g, y); });
    fill(
        pen,
        [box](double x, double y) { return intersect(outline(box(x, y - 2.0, 22.5, 10.5, 3.5) + 0.8, 1.2), y - 14.0); },
        withAlpha(rgb(255, 255, 255), 0.22));
}

// ---------------------------------------------------------------------------------------------------------------
// Cursor and the picture for unknown ids

void drawCursor(const Pen &pen) {
    auto frame = [](double x, double y) { return outline(sdBox(x, y, 32, 32, 29.5, 29.5, 8) + 2.0, 4.0); };
    fill(
        pen, [frame](double x, double y) { return frame(x, y) - 1.3; }, INK);
    fill(pen, frame, GOLD);
    // Brighter corners, to read as a selection at a glance.
    auto corners = [frame](double x, double y) {
        double u = fabs(x - 32.0), v = fabs(y - 32.0);
        return intersect(frame(x, y) - 0.0, 14.0 - (u < v ? u : v));
    };
    fill(pen, corners, rgb(255, 244, 190));
}

void drawUnknown(const Pen &pen) {
    fillWith(
        pen, [](double, double) { return -1.0; },
        [](double x, double y) { return (((int)x / 8) + ((int)y / 8)) % 2 ? rgb(255, 0, 255) : rgb(0, 0, 0); });
    fill(
        pen, [](double x, double y) { return sdCircle(x, y, 32, 32, 19); }, rgb(0, 0, 0));
    fill(
        pen, [](double x, double y) { return sdCircle(x, y, 32, 32, 16.5); }, rgb(255, 255, 255));
    fill(
        pen,
        [](double x, double y) {
            double ring = outline(sdCircle(x, y, 32, 26, 6.5), 4.5);
            double lowerLeft = intersect(x - 32.0, 26.0 - y); // negative where x < 32 and y > 26
            double arc = intersect(ring, -lowerLeft);
            double stem = sdCapsule(x, y, 32, 32.5, 32, 36, 2.25);
            double dot = sdCircle(x, y, 32, 43, 2.8);
            return unite(unite(arc, stem), dot);
        },
        rgb(200, 0, 200));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

void drawSprite(const Pen &pen, Tile tile) {
    switch (tile) {
    case TILE_BG_ALT:
        drawBackgroundAlt(pen);
        break;
    case TILE_BG:
        drawBackground(pen);
        break;
    case TILE_FLOOR:
        drawFloor(pen);
        break;
    case TILE_WALL:
        drawWall(pen);
        break;
    case TILE_PLAYER:
        drawPlayer(pen);
        break;
    case TILE_CRATE:
        drawCrate(pen, WOOD, WOOD_DARK, false);
        break;
    case TILE_CRATE_ON_TARGET:
        drawCrate(pen, MINT, MINT_DARK, true);
        break;
    case TILE_TARGET:
        drawTarget(pen);
        break;
    case TILE_ARROW_UP:
        drawArrowButton(pen, 0);
        break;
    case TILE_ARROW_DOWN:
        drawArrowButton(pen, 2);
        break;
    case TILE_ARROW_LEFT:
        drawArrowButton(pen, 3);
        break;
    case TILE_ARROW_RIGHT:
        drawArrowButton(pen, 1);
        break;
    case TILE_EXIT:
        drawExitButton(pen);
        break;
    case TILE_SAVE:
        drawSaveButton(pen);
        break;
    case TILE_ADD:
        drawAddButton(pen);
        break;
    case TILE_KEY:
        drawKey(pen);
        break;
    case TILE_BUTTON_RIGHT:
        drawButtonPiece(pen, 1);
        break;
    case TILE_BUTTON_LEFT:
        drawButtonPiece(pen, -1);
        break;
    case TILE_BUTTON_MIDDLE:
        drawButtonPiece(pen, 0);
        break;
    case TILE_RESTART:
        drawRestartButton(pen);
        break;
    case TILE_CURSOR:
        drawCursor(pen);
        break;
    case TILE_DELETE:
        drawDeleteButton(pen);
        break;
    default: // an id outside the table
        drawUnknown(pen);
        break;
    }
}
