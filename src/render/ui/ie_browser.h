// IEBrowser: the embedded HTML view over a QTextBrowser. It shows local
// HTML files and HTML held in memory; it never fetches anything from the
// network. Navigating to any other address, and every link clicked inside
// the page (but a jump to an anchor of the same page), goes to the
// program's safe opener (app/safe_open.h): the view itself stays as it was.
// Files the page names (its images and style sheets) are read through the
// file seam with a size limit, pictures through the bounded reader.
//
// Ownership: IEBrowser owns its control, a child of the owner widget; the
// owner must outlive it.
// Threads: GUI thread only.
#pragma once

#include <QPointer>

#include "render/browser_object.h"

class QTextBrowser;
class QWidget;

// The largest HTML file or page resource the view reads.
inline constexpr long long kBrowserFileLimit = 32ll << 20;

class IEBrowser final : public TBrowserObject {
public:
    // The control is made a child of `owner` and shown.
    explicit IEBrowser(QWidget* owner);
    ~IEBrowser() override;
    IEBrowser(const IEBrowser&) = delete;
    IEBrowser& operator=(const IEBrowser&) = delete;

    void AlignClient() override;
    void SetTop(int y) override;
    void SetLeft(int x) override;
    void SetWidth(int w) override;
    void SetHeight(int h) override;
    void Navigate(const char16_t* url) override;
    void ShowHtml(const char16_t* html) override;

    // objectName "IEBrowser".
    QTextBrowser* Control() const;

private:
    class View;
    QPointer<View> view_;
};
