// TBrowserObject: an embedded HTML view, as the views of attached HTML
// files and the web search window use it. The interface is all they know;
// which widget stands behind it is the implementation's (ui/ie_browser.h).
//
// Ownership: the view owns its implementation's widget.
// Threads: GUI thread only.
#pragma once

class TBrowserObject {
public:
    virtual ~TBrowserObject() = default;
    // Fills the parent, following its size.
    virtual void AlignClient() = 0;
    virtual void SetTop(int y) = 0;
    virtual void SetLeft(int x) = 0;
    virtual void SetWidth(int w) = 0;
    virtual void SetHeight(int h) = 0;
    // Shows a local HTML file (a path or a file: URL); any other address
    // is handed to the program's safe opener and nothing is loaded.
    virtual void Navigate(const char16_t* url) = 0;
    // Shows an HTML text held in memory.
    virtual void ShowHtml(const char16_t* html) = 0;

    void SetBounds(int left, int top, int width, int height) {
        SetLeft(left);
        SetTop(top);
        SetWidth(width);
        SetHeight(height);
    }
};
