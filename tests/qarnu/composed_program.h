// The program's composition root run over a test's profile, every phase in
// main()'s order; the window it answers is made and created but not shown.
// DecomposeProgram (composition.h) undoes it before the window goes.
#pragma once

#include <memory>

#include "app/qarn_application.h"
#include "app/ui/shell/qarn_main.h"
#include "composition.h"
#include "settings/initial_params.h"

// `params`: the start-up parameters the start-up sequence would have left
// (none: those of the environment as it is).
inline std::unique_ptr<TQarnMain> ComposeAsMainDoes(std::unique_ptr<TInitialParams> params = nullptr) {
    ComposeServices();
    if (params) SetCurrentInitialParams(std::move(params));
    ComposeAfterStartup();
    auto form = std::make_unique<TQarnMain>();
    ComposeMainWindow(*form);
    form->FormCreate();
    ComposeAfterFormCreate(*form);
    return form;
}
