/*
 * Holds the one switch record, built on first use.
 */
#include "wordlist/view_switches.h"

SquViewSwitches& SquSwitches() {
    static SquViewSwitches switches;
    return switches;
}
