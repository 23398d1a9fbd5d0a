// A page engine that records what its view hands it, and paints each
// paint's clip rectangle in a colour when asked to.
#pragma once

#include <QColor>
#include <QPainter>

#include <string>
#include <vector>

#include "wordlist/squ_view_if.h"

// Handlers without arguments to report leave a, b and c at 0, so the defaulted comparison still
// covers four fields: a recorded wheelup equals {"wheelup", 0, 0, 0}.
struct ViewCall {
    std::string what;
    int a = 0, b = 0, c = 0;
    bool operator==(const ViewCall&) const = default;
};

// GoogleTest finds this operator by argument lookup, so a failed comparison prints a call as, say,
// timer(3,0,0).
inline std::ostream& operator<<(std::ostream& os, const ViewCall& c) {
    return os << c.what << "(" << c.a << "," << c.b << "," << c.c << ")";
}

class RecordingHandler : public SquViewHandler {
public:
    // The clip is recorded even without a usable context. A default QColor is invalid, so nothing
    // is filled until a test sets paint_color. Right and bottom are exclusive: a clip from 10 to
    // 30 fills 20 pixels.
    void Paint(DrawContext* dc, const DrawRect& clip) override {
        paints.push_back(clip);
        if (paint_color.isValid() && dc && dc->CanDraw())
            dc->painter->fillRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, paint_color);
    }
    // The position is recorded as it arrived, before any move. With move_by at 3 and a position of
    // 5 the bar is set to 8; *position itself is not written.
    void OnScrollBar(int code, int* position) override {
        Record("scroll", code, *position);
        if (move_by && view) view->SetScrollPos(kSquScrollBar, *position + move_by);
    }
    void LButtonDown(int keys, int x, int y) override { Record("ldown", keys, x, y); }
    void RButtonDown(int keys, int x, int y) override { Record("rdown", keys, x, y); }
    // Moves go to their own list, so Calls("move") finds nothing and exact checks of calls are not
    // disturbed by them.
    void MouseMove(int keys, int x, int y) override { moves.push_back({"move", keys, x, y}); }
    void LButtonUp(int keys, int x, int y) override { Record("lup", keys, x, y); }
    void RButtonUp(int keys, int x, int y) override { Record("rup", keys, x, y); }
    void DoubleClick(int keys, int x, int y) override { Record("dblclick", keys); }
    void OnTimer(int id) override { Record("timer", id); }
    void OnViewResized() override { Record("resized"); }
    void Command(int id) override { Record("command", id); }
    intptr_t OnOleNotify(int kind, intptr_t item) override {
        Record("ole", kind, static_cast<int>(item));
        // The fixed answers 1, 5 and 6 differ, so a returned value shows which handler gave it.
        return 1;
    }
    intptr_t KeyCommand(uintptr_t w, intptr_t l) override {
        Record("key", static_cast<int>(w), static_cast<int>(l));
        return 5;
    }
    intptr_t CharCommand(uintptr_t w, intptr_t l) override {
        Record("char", static_cast<int>(w), static_cast<int>(l));
        return 6;
    }
    bool LinkMove(bool forward) override {
        Record("link", forward);
        return true;
    }
    void WheelUp() override { Record("wheelup"); }
    void WheelDown() override { Record("wheeldown"); }
    void FontLarger() override { Record("larger"); }
    void FontSmaller() override { Record("smaller"); }
    void FontsZoomed() override { Record("zoomed"); }

    void Record(const char* what, int a = 0, int b = 0, int c = 0) { calls.push_back({what, a, b, c}); }
    // Returns copies in the order of arrival, empty when nothing of that name was recorded.
    std::vector<ViewCall> Calls(const std::string& what) const {
        std::vector<ViewCall> out;
        for (const ViewCall& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }

    std::vector<ViewCall> calls;
    std::vector<ViewCall> moves;
    std::vector<DrawRect> paints;
    QColor paint_color;
    // Not owned; while it is null, OnScrollBar only records.
    TSquareViewIF* view = nullptr;
    int move_by = 0;
};
