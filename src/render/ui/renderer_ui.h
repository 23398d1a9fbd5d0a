// The widget side of the renderer's start-up: InstallRendererUi makes the
// program's image resources (app/ui/window_utils.h) the source of "IMAGE"
// resources for pictures. Start-up calls it once, after InstallRenderer.
// Threads: GUI thread, at start-up.
#pragma once

void InstallRendererUi();
