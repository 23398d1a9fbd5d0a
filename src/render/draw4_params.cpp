#include "render/draw4_params.h"

Draw4Params& GetDraw4Params() {
    static Draw4Params params;
    return params;
}
