// The steps of the touch gestures of a word-list page, as pure functions
// that the view feeds from Qt's pinch and pan gestures.
//
// Zoom: every 100 units of finger distance beyond the distance at the start
// is one font step (larger outwards, smaller inwards); moving back undoes
// steps. ZoomStep answers the steps to run now (positive: larger) and
// counts them as taken. ZoomEnd answers whether any step ran.
//
// Pan: a step is half an inch (dpi x 48 / 96). While the pan moves more
// vertically than horizontally from the remembered point, a step downwards
// scrolls the list back by one wheel step (WheelUp) and moves the
// remembered point down by a step; a step upwards scrolls forward
// (WheelDown). A pan that ends without having moved vertically is a swipe
// through the link history: forward when it ended right of its start.
//
// Threads: any; plain values.
#pragma once

struct ZoomGesture {
    int startDistance = 0;
    int steps = 0;
    bool changed = false;
};

void ZoomBegin(ZoomGesture& zoom, int distance);
int ZoomStep(ZoomGesture& zoom, int distance);
bool ZoomEnd(const ZoomGesture& zoom);

struct PanGesture {
    int x = 0;  // the remembered point: x stays at the start, y moves by steps
    int y = 0;
    bool moved = false;
};

struct PanStep {
    int linkMove = 0;  // 1 forward, -1 back, 0 none
    int wheel = 0;     // -1 WheelUp (back), 1 WheelDown (forward), 0 none
};

int PanStepPixels(int dpi);
void PanBegin(PanGesture& pan, int x, int y);
// One pan message at (x, y); `end` for the last one.
PanStep PanUpdate(PanGesture& pan, int x, int y, bool end, int dpi);
