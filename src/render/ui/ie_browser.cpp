/*
 * Shows local HTML files and in-memory HTML in a QTextBrowser and hands other addresses to
 * SafeOpenUrl. Navigate sorts an address by its scheme and ends in ShowFile or Open, while
 * ShowHtml ends in ShowText; a clicked link comes in through anchorClicked to Follow. Whether the
 * page came from a file or from memory is kept in in_memory_, and Base() turns that into the
 * address against which loadResource and Follow resolve relative names. The view sits behind a
 * QPointer, so the sizing and loading methods test it before use.
 */
#include "render/ui/ie_browser.h"

#include <QEvent>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <string>

#include "desktop/safe_open.h"
#include "render/image.h"

namespace {

// The scheme of an absolute address, lower case; empty for a path.
QString SchemeOf(const QString& s) {
    int colon = s.indexOf(u':');
    // "C:/a.htm" has its colon at 1 and so counts as a path, not as scheme "c".
    if (colon < 2) return {};   // none, or a single letter
    for (int i = 0; i < colon; ++i) {
        QChar c = s[i];
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                  (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!ok) return {};
    }
    return s.left(colon).toLower();
}

}  // namespace

class IEBrowser::View final : public QTextBrowser {
public:
    explicit View(QWidget* owner) : QTextBrowser(owner) {
        setObjectName(QStringLiteral("IEBrowser"));
        // With both off a click only emits anchorClicked, so Follow alone decides where a link
        // goes.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { Follow(link); });
    }

    // aligned_ keeps a second call from installing the filter again; the filter then repeats the
    // geometry at each resize of the parent.
    void Align() {
        if (!aligned_ && parentWidget()) parentWidget()->installEventFilter(this);
        aligned_ = true;
        if (parentWidget()) setGeometry(parentWidget()->rect());
    }

    void ShowFile(const QUrl& file) {
        // Set before setSource, because loading the page asks for its resources and loadResource
        // goes through Base().
        in_memory_ = false;
        setSource(file);
    }

    void ShowText(const QString& html) {
        in_memory_ = true;
        setHtml(html);
    }

    void Open(const QString& target) {
        std::u16string text = target.toStdU16String();
        SafeOpenUrl(window(), text.c_str());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (aligned_ && watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QTextBrowser::eventFilter(watched, event);
    }

    // Only local files, through the file seam; nothing from the network.
    QVariant loadResource(int type, const QUrl& name) override {
        // For an in-memory page Base() is empty, so a relative name stays relative, fails the
        // local-file test and loads nothing.
        QUrl url = name.isRelative() ? Base().resolved(name) : name;
        if (!url.isLocalFile()) return {};
        std::u16string path = url.toLocalFile().toStdU16String();
        if (type == QTextDocument::ImageResource) {
            TNImage picture(path.c_str());
            return picture.IsUsable() ? QVariant(picture.Picture()) : QVariant();
        }
        QByteArray bytes = ReadFileBytes(path.c_str(), kBrowserFileLimit);
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }

private:
    // setHtml does not clear source(), so the address of an earlier file must be hidden from an
    // in-memory page.
    QUrl Base() const { return in_memory_ ? QUrl() : source(); }

    void Follow(const QUrl& link) {
        const QUrl base = Base();
        if (link.isRelative() && base.isEmpty()) {
            // Within an in-memory page only its own anchors mean anything.
            if (link.path().isEmpty() && link.hasFragment()) scrollToAnchor(link.fragment());
            return;
        }
        const QUrl target = link.isRelative() ? base.resolved(link) : link;
        if (target.hasFragment() && !base.isEmpty() &&
            target.adjusted(QUrl::RemoveFragment) == base.adjusted(QUrl::RemoveFragment)) {
            scrollToAnchor(target.fragment());
            return;
        }
        Open(target.toString(QUrl::FullyEncoded));
    }

    bool aligned_ = false;
    bool in_memory_ = false;
};

IEBrowser::IEBrowser(QWidget* owner) : view_(new View(owner)) { view_->show(); }

// The QPointer is null if the widget is already gone, and the delete then does nothing.
IEBrowser::~IEBrowser() { delete view_.data(); }

QTextBrowser* IEBrowser::Control() const { return view_.data(); }

void IEBrowser::AlignClient() {
    if (view_) view_->Align();
}

void IEBrowser::SetTop(int y) {
    if (view_) view_->move(view_->x(), y);
}

void IEBrowser::SetLeft(int x) {
    if (view_) view_->move(x, view_->y());
}

void IEBrowser::SetWidth(int w) {
    if (view_) view_->resize(w, view_->height());
}

void IEBrowser::SetHeight(int h) {
    if (view_) view_->resize(view_->width(), h);
}

void IEBrowser::Navigate(const char16_t* url) {
    if (!view_ || !url || !*url) return;
    const QString text = QString::fromUtf16(url);
    const QString scheme = SchemeOf(text);
    if (!scheme.isEmpty() && scheme != u"file") {
        view_->Open(text);
        return;
    }
    QUrl file;
    if (scheme.isEmpty()) {
        file = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    } else {
        file = QUrl(text);
        // A file on another host is not a local file.
        const QString host = file.host();
        if (!file.isLocalFile() || file.toLocalFile().isEmpty() || (!host.isEmpty() && host != u"localhost")) return;
    }
    view_->ShowFile(file);
}

void IEBrowser::ShowHtml(const char16_t* html) {
    if (view_) view_->ShowText(QString::fromUtf16(html ? html : u""));
}
