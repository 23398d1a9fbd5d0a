/*
 * Measures the selection as end minus start, zero without one.
 */
#include "editing/ui/edit_control_seam.h"

int TEditControlSeam::SelectionLength() const {
    int start = 0, end = 0;
    helper_.GetSel(&start, &end);
    return end - start;
}
