/*
 * Holds the one drawing record as a function-local static, built with the header's defaults on the
 * first call. The accessors all go through it, so a value set here is also seen through references
 * taken earlier.
 */
#include "render/draw4_params.h"

Draw4Params& GetDraw4Params() {
    static Draw4Params params;
    return params;
}

int GetDraw4TabCol() { return GetDraw4Params().tabCol; }
void SetDraw4TabCol(int columns) { GetDraw4Params().tabCol = columns; }
int GetDraw4SelBar() { return GetDraw4Params().selBar; }
void SetDraw4SelBar(int height) { GetDraw4Params().selBar = height; }
void SetDraw4FirstIndent(int x) { GetDraw4Params().firstIndent = x; }
int Draw4LastRight() { return GetDraw4Params().lastRight; }
int Draw4LastTop() { return GetDraw4Params().lastTop; }
int Draw4MaxWidth() { return GetDraw4Params().maxWidth; }
int Draw4LastHeight() { return GetDraw4Params().lastHeight; }
