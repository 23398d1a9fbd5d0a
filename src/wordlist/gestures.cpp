/*
 * Turns finger distances and pan positions into whole steps, keeping in the caller's gesture
 * struct what has already been answered.
 */
#include "wordlist/gestures.h"

#include <cstdlib>

void ZoomBegin(ZoomGesture& zoom, int distance) {
    zoom.startDistance = distance;
    zoom.steps = 0;
    zoom.changed = false;
}

int ZoomStep(ZoomGesture& zoom, int distance) {
    const int wanted = (distance - zoom.startDistance) / 100;
    // From a start of 300, distance 520 wants 2 steps and runs 2; moving back to 410 wants 1 and
    // runs -1.
    const int run = wanted - zoom.steps;
    if (run != 0) zoom.changed = true;
    zoom.steps = wanted;
    return run;
}

bool ZoomEnd(const ZoomGesture& zoom) { return zoom.changed; }

int PanStepPixels(int dpi) { return dpi * 48 / 96; }

void PanBegin(PanGesture& pan, int x, int y) {
    pan.x = x;
    pan.y = y;
    pan.moved = false;
}

PanStep PanUpdate(PanGesture& pan, int x, int y, bool end, int dpi) {
    PanStep step;
    if (end && !pan.moved) step.linkMove = x > pan.x ? 1 : -1;
    const int dx = std::abs(x - pan.x);
    const int dy = y - pan.y;
    if (std::abs(dy) <= dx) return step;
    pan.moved = true;
    const int pixels = PanStepPixels(dpi);
    if (pixels <= 0) return step;
    // At most one step a call; the rest stays for the next: at 96 dpi a dy of 110 scrolls once and
    // leaves 62.
    if (dy >= pixels) {
        step.wheel = -1;
        pan.y += pixels;
    } else if (-dy >= pixels) {
        step.wheel = 1;
        pan.y -= pixels;
    }
    return step;
}
