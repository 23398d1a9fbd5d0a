/*
 * Gives the picture code LoadImageResource as its source of image resources.
 */
#include "render/ui/renderer_ui.h"

#include "desktop/ui/window_utils.h"
#include "render/image.h"

void InstallRendererUi() { SetImageResourceLoader(&LoadImageResource); }
