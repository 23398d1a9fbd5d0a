#include "foundation/regexp_binding.h"

#include <climits>
#include <vector>

#include "foundation/dll_loader.h"

namespace {

class TBregonigLoader : public TDllLoader {
public:
    bool BindFunctions() override {
        bool all = Bind(BMatchW, "BMatchW");
        all = Bind(BSubstW, "BSubstW") && all;
        all = Bind(BRegfreeW, "BRegfreeW") && all;
        all = Bind(BoMatchW, "BoMatchW") && all;
        all = Bind(BoSubstW, "BoSubstW") && all;
        Bind(BRegexpVersion, "BRegexpVersion");
        return all;
    }
    bool Unload() override {
        std::lock_guard<std::recursive_mutex> hold(lock);
        bool freed = TDllLoader::Unload();
        if (freed) ClearEntries();
        return freed;
    }
    bool LoadLibrary() {
        std::lock_guard<std::recursive_mutex> hold(lock);
        bool ok = Load(name.c_str());
        if (!ok && !handle) ClearEntries();
        return ok;
    }
    void SetName(const char16_t* value) {
        std::lock_guard<std::recursive_mutex> hold(lock);
        name = value;
    }

    BMatchWProc BMatchW = nullptr;
    BSubstWProc BSubstW = nullptr;
    BRegfreeWProc BRegfreeW = nullptr;
    BRegexpVersionProc BRegexpVersion = nullptr;
    BoMatchWProc BoMatchW = nullptr;
    BoSubstWProc BoSubstW = nullptr;

private:
    void ClearEntries() {
        BMatchW = nullptr;
        BSubstW = nullptr;
        BRegfreeW = nullptr;
        BRegexpVersion = nullptr;
        BoMatchW = nullptr;
        BoSubstW = nullptr;
    }

    __tnstrW name = u"bregonig.dll";
};

TBregonigLoader& Library() {
    // Never destroyed: expressions may outlive static destruction order.
    static auto* loader = new TBregonigLoader;
    return *loader;
}

int ToInt(ptrdiff_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

TBregonig::~TBregonig() { Unload(); }

bool TBregonig::Load() {
    if (loaded) return true;
    if (!Library().LoadLibrary()) return false;
    loaded = true;
    return true;
}

bool TBregonig::Unload() {
    if (!loaded) return false;
    FreeCompiled();
    loaded = false;
    Library().Unload();
    return true;
}

bool TBregonig::IsLoaded() const { return loaded; }

void TBregonig::FreeCompiled() {
    if (compiled && loaded) Library().BRegfreeW(compiled);
    compiled = nullptr;
}

bool TBregonig::Compile(const char16_t* pattern) {
    FreeCompiled();
    if (!loaded || !pattern) return false;
    char16_t message[kBregMessageSize] = {};
    const char16_t* options = (Options() & kIgnoreCase) ? u"i" : u"";
    static const char16_t kEmpty[1] = {};
    int r = Library().BoMatchW(pattern, options, kEmpty, kEmpty, kEmpty, 0, &compiled, message);
    if (r < 0) {
        FreeCompiled();
        return false;
    }
    return compiled != nullptr;
}

bool TBregonig::Search(const char16_t* text, size_t length, size_t from) {
    if (!loaded || !compiled || !text || from > length) return false;
    char16_t message[kBregMessageSize] = {};
    int r = Library().BoMatchW(nullptr, nullptr, text, text + from, text + length, 0, &compiled, message);
    if (r <= 0 || !compiled->startp[0]) return false;
    match_start = ToInt(compiled->startp[0] - text);
    match_end = ToInt(compiled->endp[0] - text);
    return true;
}

bool TBregonig::GetMatchRange(int* length, int* start) {
    *length = match_end - match_start;
    *start = match_start;
    return true;
}

bool TBregonig::Captures(const char16_t* pattern, const char16_t* text, tnstrW_vec& list) {
    if (pattern && !Compile(pattern)) return false;
    if (!text) text = u"";
    if (!Search(text)) return false;
    for (int i = 1; i <= compiled->nparens; ++i) {
        const char16_t* s = compiled->startp[i];
        const char16_t* e = compiled->endp[i];
        __tnstrW* group = new __tnstrW;
        if (s && e > s) group->tnstrAssign(s, static_cast<size_t>(e - s));
        if (list.Add(group) < 0) {
            delete group;
            return false;
        }
    }
    return true;
}

std::unique_ptr<GenericRexp> TBregonig::NewInstance() const { return std::make_unique<TBregonig>(); }

int TBregonig::GetError() const { return loaded ? 9 : 1; }

void TBregonig::SetLibraryName(const char16_t* name) { Library().SetName(name); }

int TBregonig::LibraryUsers() { return Library().Users(); }

Regs::~Regs() { DeleteChainIteratively(std::move(next), &Regs::next); }

TBregonig* Regs::NewExpression() {
    if (expression) return expression.get();
    auto made = std::make_unique<TBregonig>();
    if (!made->Load()) return nullptr;
    expression = std::move(made);
    return expression.get();
}

void Regs::SetIgnoreCase(bool keep, bool on) {
    if (!keep) Free();
    if (expression) expression->SetOption(GenericRexp::kIgnoreCase, on);
}

void Regs::SetNext(std::unique_ptr<Regs> builder) {
    std::unique_ptr<Regs> old = std::move(next);
    next = std::move(builder);
}

std::unique_ptr<QarnRegExp> Regs::BuildChain() {
    std::vector<Regs*> builders;
    for (Regs* b = this; b; b = b->next.get()) {
        if (b->expression) builders.push_back(b);
    }
    std::unique_ptr<GenericRexp> chain;
    bool excludesOnly = !builders.empty();
    for (auto it = builders.rbegin(); it != builders.rend(); ++it) {
        std::unique_ptr<TBregonig> link = std::move((*it)->expression);
        link->SetOr((*it)->connector);
        link->SetNegate((*it)->negate);
        excludesOnly = excludesOnly && (*it)->negate;
        link->SetNext(std::move(chain));
        chain = std::move(link);
    }
    auto head = std::unique_ptr<QarnRegExp>(static_cast<QarnRegExp*>(chain.release()));
    // A chain of exclusions only: its hits are entries without the terms,
    // with nothing in them to emphasise.
    if (head) head->SetUnfitForEmphasis(excludesOnly);
    return head;
}

bool RegexMatch(const char16_t* text, const char16_t* pattern) {
    TBregonig expression;
    if (!expression.Load() || !expression.SetPattern(pattern)) return false;
    return expression.Match(text, nullptr, 0);
}

std::unique_ptr<tnstrW_vec> RegexCapture(const char16_t* text, const char16_t* pattern, bool ignore_case) {
    TBregonig expression;
    if (!expression.Load()) return nullptr;
    expression.SetOption(GenericRexp::kIgnoreCase, ignore_case);
    auto list = std::make_unique<tnstrW_vec>();
    if (!expression.Captures(pattern, text, *list)) return nullptr;
    return list;
}
