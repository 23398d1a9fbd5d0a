#include "render/renderer.h"

#include "groups/search_pool.h"
#include "render/hyper_link.h"

namespace {

PoolLinks* MakeItemLinks() { return new THyperLinks; }

}  // namespace

void InstallRenderer() { SetPoolLinksFactory(&MakeItemLinks); }
