#include "render/ui/renderer_ui.h"

#include "app/ui/window_utils.h"
#include "render/image.h"

void InstallRendererUi() { SetImageResourceLoader(&LoadImageResource); }
