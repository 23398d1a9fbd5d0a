/*
 * Fills bound variables from an XML reply while it is being parsed. The caller first describes the
 * expected elements as a tree of scopes with text and integer bindings; Request then hands the
 * library callbacks that lead back to StartElement, Characters and EndElement. A stack of frames,
 * one per open element, tells whether an element is a scope, a bound field or unknown, and
 * current_ follows the innermost open scope. Cancel may be called from another thread during a
 * request.
 */
#include "inet/http_xml.h"

#include <climits>

#include "inet/skylex_dll.h"

// --- TElemParser -------------------------------------------------------------

TElemParser::TElemParser() : building_(&root_), current_(&root_) {}

TElemParser::~TElemParser() = default;

void TElemParser::BindText(const char* name, __tnstrW* field) {
    building_->bindings.push_back(Binding{name ? name : "", field, nullptr});
}

void TElemParser::BindInteger(const char* name, int32_t* field) {
    building_->bindings.push_back(Binding{name ? name : "", nullptr, field});
}

// Bindings and scopes added from now on belong to this scope until CloseScope. Scopes are held by
// unique_ptr, so the raw parent and building_ pointers stay valid as the children vector grows.
// All binding has to be done before parsing, because frames point into the bindings vectors.
void TElemParser::OpenScope(const char* name, TElemListMulti* list) {
    auto scope = std::make_unique<Scope>();
    scope->name = name ? name : "";
    scope->list = list;
    scope->parent = building_;
    Scope* made = scope.get();
    building_->children.push_back(std::move(scope));
    building_ = made;
}

void TElemParser::CloseScope() {
    if (building_->parent) building_ = building_->parent;
}

void TElemParser::Clear(const Binding& binding) {
    if (binding.text) binding.text->Clear();
    if (binding.integer) *binding.integer = 0;
}

// Resets only the parser's position; a bound variable keeps its value until its element, or the
// scope that holds it, opens.
void TElemParser::StartParse() {
    current_ = &root_;
    frames_.clear();
}

void TElemParser::StartElement(const char* name) {
    for (auto& child : current_->children) {
        if (child->name == name) {
            // Each opening of a repeated scope starts with cleared fields, so a record that lacks
            // an element does not inherit the value of the one before.
            for (const Binding& b : child->bindings) Clear(b);
            current_ = child.get();
            frames_.push_back(Frame{FrameKind::kScope, child.get(), nullptr, {}});
            return;
        }
    }
    for (Binding& b : current_->bindings) {
        if (b.name == name) {
            Clear(b);
            frames_.push_back(Frame{FrameKind::kField, current_, &b, {}});
            return;
        }
    }
    // Unknown elements leave current_ alone, so bound names inside an unknown wrapper are still
    // found.
    frames_.push_back(Frame{FrameKind::kPass, current_, nullptr, {}});
}

// Text can arrive in pieces, so it is collected as bytes and converted only at the end of the
// element; a UTF-8 character split between two calls stays whole. Unknown elements are passed
// over, so their text goes to the field around them.
void TElemParser::Characters(const char* text, int length) {
    if (length <= 0) return;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        if (it->kind == FrameKind::kField) {
            it->text.append(text, static_cast<size_t>(length));
            return;
        }
        if (it->kind == FrameKind::kScope) return;  // text of a scope's own element is not read
    }
}

void TElemParser::EndElement(const char* /*name*/) {
    if (frames_.empty()) return;
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.kind == FrameKind::kField) {
        if (frame.field->text) frame.field->text->SetUtf8(frame.text.c_str(), static_cast<int>(frame.text.size()));
        if (frame.field->integer) *frame.field->integer = ParseInteger(frame.text);
        // Text of a field counts for an enclosing field too.
        for (auto it = frames_.rbegin(); it != frames_.rend() && it->kind != FrameKind::kScope; ++it) {
            if (it->kind == FrameKind::kField) {
                it->text += frame.text;
                break;
            }
        }
    } else if (frame.kind == FrameKind::kScope) {
        current_ = frame.scope->parent;
        // By now the fields of the scope hold the finished record for the list to take.
        if (frame.scope->list) frame.scope->list->Ended();
    }
}

// Reads leading digits only: "12abc" gives 12, and empty text gives 0. Values out of range are
// clamped to the int32_t limits.
int32_t TElemParser::ParseInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops long before int64_t could overflow. The bound is one above INT32_MAX so that
        // -2147483648 is still read exactly.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// --- THttpXml ------------------------------------------------------------------

THttpXml::THttpXml() = default;

THttpXml::~THttpXml() = default;

// Two marks are needed: the block's word reaches a request that is already running, while
// cancelled_ is kept for Request to copy into the block if it starts later.
void THttpXml::Cancel() {
    cancelled_.store(true);
    __atomic_store_n(&block_.cancel, 1, __ATOMIC_RELEASE);
}

void THttpXml::OnStart(void* self, const char* name, const char**) { static_cast<THttpXml*>(self)->StartElement(name); }

void THttpXml::OnEnd(void* self, const char* name) { static_cast<THttpXml*>(self)->EndElement(name); }

void THttpXml::OnText(void* self, const char* text, int length) {
    static_cast<THttpXml*>(self)->Characters(text, length);
}

bool THttpXml::Request(const char* url, int /*flags*/) {
    last_error_ = 0;
    // With loading switched off this counts as success, and the bound variables are left
    // untouched.
    if (!load_) return true;
    std::string address, query;
    SplitAddress(url, address, query);
    TProxySettings proxy = TProxySettings::FromProfile();
    // The cancel word is only ever touched atomically: Cancel may run now.
    block_.size = sizeof block_;
    block_.flags = 0;
    if (cancelled_.load()) __atomic_store_n(&block_.cancel, 1, __ATOMIC_RELEASE);
    // The block borrows these pointers from locals of this call, so they are set anew for every
    // request and must not be used after it returns.
    block_.address = address.c_str();
    block_.query = query.c_str();
    bool own_proxy = proxy.use && !proxy.host.empty();
    block_.proxy_host = own_proxy ? proxy.host.c_str() : nullptr;
    block_.proxy_port = own_proxy ? proxy.port : 0;
    block_.start = OnStart;
    block_.end = OnEnd;
    block_.text = OnText;
    block_.user = this;
    StartParse();
    last_error_ = TSkylexDll::Instance().RequestXMLS(&block_);
    return last_error_ == SKX_OK;
}
