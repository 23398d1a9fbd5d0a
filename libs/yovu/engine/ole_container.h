// The containers of the driver's OLE object service. This system has no
// OLE: an object is its stored form, the compound-file image that a host
// gave (kept whole, byte for byte) and its draw aspect; what the service
// reports of it (class name, natural size, kind) is read from the image;
// it is drawn as a framed placeholder with its class name; its verbs,
// servers and system dialogs are absent and answer false.
//
// TOleContainer2 holds one object at a time; TOleContainerEx adds the five
// events that the service forwards to the host's notification function.
// Containers are made by CreateOleContainer and live in one process-wide
// list until the library is unloaded (the list's destructor frees them);
// OLEDestroyObject only empties one.
//
// Ownership: the list owns the containers; a container owns its image.
// Threads: the host's GUI thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ole_compound.h"

class QPainter;

namespace yovu {

inline constexpr int32_t kAspectContent = 1;
inline constexpr int32_t kAspectIcon = 4;
inline constexpr int kContainerSize = 121;  // the control's client area when made

// Screen resolution for 0.01 mm conversions (the offscreen and X default).
inline constexpr int kPixelsPerInch = 96;
// value * numerator / denominator, rounded half away from zero.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator);
inline int32_t HimetricToPixels(int32_t v) { return MulDiv(v, kPixelsPerInch, 2540); }
inline int32_t PixelsToHimetric(int32_t v) { return MulDiv(v, 2540, kPixelsPerInch); }

class TOleContainer2 {
public:
    explicit TOleContainer2(std::string caption) : caption_(std::move(caption)) {}
    virtual ~TOleContainer2() = default;

    bool HasObject() const { return has_object_; }
    // Rebuilds the object from its stored form. A bad image is refused
    // (false, `error` set) and leaves the container empty.
    bool LoadFromBuffer(const uint8_t* image, size_t length, int32_t aspect);
    // Empties the container.
    void DestroyObject();
    const std::vector<uint8_t>& image() const { return image_; }
    int32_t aspect() const { return aspect_; }
    const ObjectInfo& info() const { return info_; }
    const std::string& caption() const { return caption_; }
    // The natural size in pixels; false when the object reports none.
    bool NaturalSize(int32_t& width, int32_t& height) const;
    // 2, 5 or 1; 0 for an empty container.
    int32_t ObjectKind() const { return has_object_ ? info_.kind : 0; }
    // The framed placeholder at the origin, as the object would be drawn.
    void Draw(QPainter& painter, int32_t x, int32_t y) const;
    // The rectangle Draw fills, relative to the origin.
    void DrawRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    // A window message to the container's window (which has no handler):
    // counted, answered 0.
    intptr_t SendMessage(uint32_t message, uintptr_t w_param, intptr_t l_param);
    int messages() const { return messages_; }

    std::string error;

protected:
    // The object's notifications, in the order of the sink.
    virtual void OnDataChange() {}
    virtual void OnViewChange() {}
    virtual void OnRename() {}
    virtual void OnSave() {}
    virtual void OnClose() {}

private:
    std::string caption_;
    std::vector<uint8_t> image_;
    int32_t aspect_ = kAspectContent;
    ObjectInfo info_;
    bool has_object_ = false;
    int messages_ = 0;
};

class TOleContainerEx : public TOleContainer2 {
public:
    using Event = std::function<void(TOleContainerEx*)>;
    using TOleContainer2::TOleContainer2;

    Event OnDataChangeT, OnViewChangeT, OnRenameT, OnSaveT, OnCloseT;
    // The host's notification function (the general-purpose tag) and value.
    void* tag = nullptr;
    void* user = nullptr;

    // Fires an event as the object's notification would (for the service,
    // which has no server to raise them).
    void Notify(int event);

protected:
    void OnDataChange() override { Fire(OnDataChangeT); }
    void OnViewChange() override { Fire(OnViewChangeT); }
    void OnRename() override { Fire(OnRenameT); }
    void OnSave() override { Fire(OnSaveT); }
    void OnClose() override { Fire(OnCloseT); }

private:
    void Fire(const Event& e) {
        if (e) e(this);
    }
};

// A new empty container in the process-wide list.
TOleContainerEx* CreateOleContainer(const std::string& caption);
// Whether `handle` is a container of the list (hosts' handles are checked
// before use, so a stale or foreign pointer is answered as a failure).
TOleContainerEx* FindOleContainer(void* handle);
int OleContainerCount();

}  // namespace yovu
